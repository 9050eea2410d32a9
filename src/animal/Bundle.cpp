/*
 * Turns a zip held in memory into a checked set of named entries, or into a single refusal reason.
 * A run opens the archive, checks every header without inflating anything, reads the manifest's
 * hashes, then inflates the remaining entries one by one and compares each with its hash. That
 * order matters: the header pass fills the list of entries the later steps walk, and the manifest
 * must be parsed before a hash can be compared. The first failing check ends the run. Reading and
 * verifying share this path and differ only in whether a destination for the bytes is passed in.
 */
#include "animal/Bundle.h"

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "engine/io/JsonText.h"

namespace pellix::animal {
namespace {

constexpr std::string_view kManifest = "manifest.json";
constexpr std::string_view kRig = "rig.json";
// 1 MiB. The manifest is parsed as one text in memory, so it gets a tighter cap than maxEntryBytes
// gives the other entries by default.
constexpr size_t kMaxManifestBytes = size_t{1} << 20;

// A name as it may appear in a reason or on the console: printable ASCII only, cut short, so a
// crafted name cannot forge log lines or fill them.
std::string Shown(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 64))
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (name.size() > 64) out += "...";
    return "\"" + out + "\"";
}

// Returns false in every case, so a check can end with "return Fail(...)". A null `why` just drops
// the reason.
bool Fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// Why an entry name is unsafe or malformed; empty when it is fine. A trailing '/' (a directory)
// is checked as the name without it.
std::string NameProblem(std::string_view name) {
    // Has to come first: front() and back() below are undefined on an empty view.
    if (name.empty()) return "empty entry name";
    if (name.front() == '/') return "absolute entry name " + Shown(name);
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') return "backslash in entry name " + Shown(name);
        if (c == ':') return "drive or stream in entry name " + Shown(name);
        if (u < 0x20 || u == 0x7f) return "control character in entry name " + Shown(name);
    }
    std::string_view rest = name;
    // A lone "/" was refused above, so something is left after the cut. Only one slash is taken
    // off: "a//" becomes "a/", whose second part is empty, and is refused.
    if (rest.back() == '/') rest.remove_suffix(1);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..")
            return "unsafe path part in entry name " + Shown(name);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return {};
}

// Looks at the last extension of the last path part, ignoring case: "1x/Run.JS" gives ".js" and
// matches, while in "x.js/readme" a slash follows the last dot, so the name has no extension.
bool LooksLikeCodeByName(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kCode = {".so",  ".dll",    ".js",   ".lua",
                                                               ".py",  ".sh",     ".glsl", ".hlsl",
                                                               ".spv", ".shader", ".dex",  ".jar"};
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos)
        return false;
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kCode.begin(), kCode.end(), ext) != kCode.end();
}

bool LooksLikeCodeByBytes(std::string_view head) {
    // The literal is split because a hex escape takes every hex digit that follows: written as one
    // piece, the E of ELF would become part of the escape. A head shorter than a prefix simply
    // does not match.
    return head.starts_with(
               "\x7f"
               "ELF") ||
           head.starts_with("MZ");
}

// Two lowercase digits per byte, high half first: 0xa3 gives "a3". ReadManifest lowercases the
// listed hashes so that the two compare as plain strings.
std::string Hex(const unsigned char* bytes, size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

struct ZipCloser {
    // Discarding closes the archive without trying to write anything back, which suits an archive
    // opened read-only from memory.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One entry to check: where it is in the zip and what its header says.
struct Candidate {
    zip_uint64_t index;
    std::string name;
    uint64_t declared;
};

// Good for one Run only: the candidates, the manifest hashes and the inflated byte count pile up
// in the members and are never reset. ReadBundle and VerifyBundle each make a fresh one per call.
class Reader {
public:
    Reader(const BundleLimits& limits, std::string* why) : limits_(limits), why_(why) {}

    bool Run(std::string_view zipBytes, std::string_view expectedAnimal, Bundle* keep);

private:
    bool Open(std::string_view zipBytes);
    bool Scan();
    bool ReadManifest(std::string_view expectedAnimal);
    // Inflates one entry, counting real bytes against the caps. `out` (when given) gets the
    // bytes; `head` gets the first few; `hash` the SHA-256 as hex.
    bool Inflate(const Candidate& c, size_t cap, std::string* out, std::string* head,
                 std::string* hash);
    bool Fail(std::string reason) { return animal::Fail(why_, std::move(reason)); }

    // Both this reference and `why_` belong to the caller and must outlive the Reader.
    const BundleLimits& limits_;
    std::string* why_;
    std::unique_ptr<zip_t, ZipCloser> zip_;
    std::vector<Candidate> candidates_;
    std::optional<Candidate> manifestEntry_;
    std::map<std::string, std::string> manifestHashes_;
    // Real bytes inflated so far over all entries, the manifest included; checked against
    // maxUncompressed after each chunk.
    uint64_t inflated_ = 0;
    // 64 KiB, shared by every Inflate call, so its contents last only until the next read.
    std::vector<char> buffer_ = std::vector<char>(size_t{64} << 10);
};

bool Reader::Open(std::string_view zipBytes) {
    if (zipBytes.empty()) return Fail("empty file");
    if (zipBytes.size() > limits_.maxBytes)
        return Fail("larger than " + std::to_string(limits_.maxBytes) + " bytes");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It does not copy the bytes either, so `zipBytes`
    // must stay valid for as long as zip_ is open.
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    if (source) {
        // On success the archive takes over the source; on failure the source is still ours, hence
        // the free below. A source that could not be created leaves zip_ null and ends in the same
        // error branch.
        zip_.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (!zip_) zip_source_free(source);
    }
    std::string reason;
    if (!zip_) {
        const int code = zip_error_code_zip(&error);
        reason = code == ZIP_ER_NOZIP ? "not a zip archive"
                 : code == ZIP_ER_EXISTS
                     ? "entry name given twice"
                     : std::string("unreadable zip archive (") + zip_error_strerror(&error) + ")";
    }
    // The reason is built before this call because the text from zip_error_strerror belongs to
    // `error` and goes away with it.
    zip_error_fini(&error);
    return zip_ ? true : Fail(reason);
}

// Works from the headers alone, so a bundle with a bad name, too many entries or an excessive
// declared size is refused before any inflating. Leaves the manifest in manifestEntry_ and the
// other files in candidates_, in zip order.
bool Reader::Scan() {
    const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    if (count < 0) return Fail("unreadable zip archive");
    if (count > limits_.maxEntries)
        return Fail("more than " + std::to_string(limits_.maxEntries) + " entries");
    std::set<std::string, std::less<>> names;
    uint64_t declaredTotal = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The raw flag returns the name as stored, without character set conversion, so the checks
        // see the archive's own bytes. The size may be used only when its valid bit is set.
        if (zip_stat_index(zip_.get(), i, ZIP_FL_ENC_RAW, &st) != 0 || !st.name ||
            !(st.valid & ZIP_STAT_SIZE))
            return Fail("unreadable entry header");
        const std::string name = st.name;
        if (std::string problem = NameProblem(name); !problem.empty()) return Fail(problem);
        if (!names.insert(name).second) return Fail("entry name given twice " + Shown(name));
        // Archives made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 shifted down
        // is 0xA1FF, a symbolic link. Other systems use these bits differently, so the test is
        // limited to Unix.
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip_.get(), i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
            return Fail("symbolic link entry " + Shown(name));
        if (st.size > limits_.maxEntryBytes)
            return Fail("entry " + Shown(name) + " larger than " +
                        std::to_string(limits_.maxEntryBytes) + " bytes");
        // Added up only after the per-entry check, and compared after every addition, which keeps
        // the sum far from wrapping under the default limits. With those, four entries of 16 MiB
        // just fit and one more byte is refused.
        declaredTotal += st.size;
        if (declaredTotal > limits_.maxUncompressed)
            return Fail("entries larger than " + std::to_string(limits_.maxUncompressed) +
                        " bytes together");
        // Folders join neither list, so a manifest that lists one is later refused as naming a
        // missing entry.
        if (name.back() == '/') {
            if (st.size != 0) return Fail("directory entry with data " + Shown(name));
            continue;  // a folder carries nothing
        }
        Candidate c{i, name, st.size};
        // Only the exact top-level name counts; "1x/manifest.json" is an ordinary entry that needs
        // its own hash.
        if (name == kManifest)
            manifestEntry_ = c;
        else
            candidates_.push_back(std::move(c));
    }
    return true;
}

// `out`, `head` and `hash` may each be null. `out` and `head` are appended to, so they should
// start empty, and after a failure they may hold part of the entry. An entry of zero bytes passes
// and gets the hash of empty input.
bool Reader::Inflate(const Candidate& c, size_t cap, std::string* out, std::string* head,
                     std::string* hash) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_.get(), c.index, 0));
    if (!file) return Fail("entry " + Shown(c.name) + " cannot be opened");
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    uint64_t got = 0;
    // Never more than the header declared: a header that understates the size is caught here,
    // before the surplus is inflated.
    const uint64_t allowed = std::min<uint64_t>(c.declared, cap);
    while (true) {
        const zip_int64_t n = zip_fread(file.get(), buffer_.data(), buffer_.size());
        if (n < 0) return Fail("entry " + Shown(c.name) + " is damaged");
        if (n == 0) break;
        // Counted and checked before the chunk is hashed or stored, so `out` never grows past
        // `allowed`.
        got += uint64_t(n);
        inflated_ += uint64_t(n);
        if (got > allowed)
            return Fail("entry " + Shown(c.name) + " is larger than declared or allowed");
        if (inflated_ > limits_.maxUncompressed)
            return Fail("entries larger than " + std::to_string(limits_.maxUncompressed) +
                        " bytes together");
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer_.data()),
                                  zip_uint64_t(n));
        if (out) out->append(buffer_.data(), size_t(n));
        // Collects four bytes even when reads come back short: after a first read of 3 bytes, the
        // next one adds 1. That is enough for both prefixes in LooksLikeCodeByBytes.
        if (head && head->size() < 4)
            head->append(buffer_.data(), std::min(size_t(n), 4 - head->size()));
    }
    if (got != c.declared) return Fail("entry " + Shown(c.name) + " is shorter than declared");
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    if (hash) *hash = Hex(digest, sizeof digest);
    return true;
}

// Needs Scan to have run, since that is what finds the manifest. Its bytes count towards the
// shared total like those of any other entry.
bool Reader::ReadManifest(std::string_view expectedAnimal) {
    if (!manifestEntry_) return Fail("no manifest.json");
    std::string text;
    if (!Inflate(*manifestEntry_, kMaxManifestBytes, &text, nullptr, nullptr)) return false;
    std::string error;
    const nlohmann::json manifest = engine::ParseJson(text, &error);
    if (manifest.is_discarded()) return Fail("manifest.json unreadable: " + error);
    if (!manifest.is_object()) return Fail("manifest.json is not an object");
    const auto format = manifest.find("format");
    // The type is tested before the value, so "1" as a string and 1.0 are both refused.
    if (format == manifest.end() || !format->is_number_integer() || *format != 1)
        return Fail("manifest.json: unknown format");
    const auto animal = manifest.find("animal");
    if (animal == manifest.end() || !animal->is_string())
        return Fail("manifest.json names no animal");
    if (animal->get_ref<const std::string&>() != expectedAnimal)
        return Fail("bundle of " + Shown(animal->get_ref<const std::string&>()) + ", not " +
                    Shown(expectedAnimal));
    const auto entries = manifest.find("entries");
    if (entries == manifest.end() || !entries->is_object())
        return Fail("manifest.json lists no entries");
    for (const auto& [name, hash] : entries->items()) {
        // SHA-256 is 32 bytes, so 64 hex digits; the loop below checks that each character really
        // is one.
        if (!hash.is_string() || hash.get_ref<const std::string&>().size() != 64)
            return Fail("manifest.json: bad hash for " + Shown(name));
        std::string lower = hash.get<std::string>();
        for (char& ch : lower) {
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                return Fail("manifest.json: bad hash for " + Shown(name));
        }
        manifestHashes_.emplace(name, std::move(lower));
    }
    return true;
}

bool Reader::Run(std::string_view zipBytes, std::string_view expectedAnimal, Bundle* keep) {
    // A repeated call returns 1, which is fine; only a negative result means the library cannot be
    // used.
    if (sodium_init() < 0) return Fail("no SHA-256 available");
    if (!Open(zipBytes) || !Scan() || !ReadManifest(expectedAnimal)) return false;
    std::set<std::string, std::less<>> present;  // in the zip, kept or ignored
    bool rig = false;
    for (const Candidate& c : candidates_) {
        present.insert(c.name);
        const bool codeName = LooksLikeCodeByName(c.name);
        std::string bytes, head, hash;
        // A code entry by name is still inflated: its bytes count against the caps like any.
        if (!Inflate(c, limits_.maxEntryBytes, keep && !codeName ? &bytes : nullptr, &head, &hash))
            return false;
        // The byte test can only come after inflating, so such an entry may already have been
        // copied to `bytes`; that is a local and goes away with the skip.
        if (codeName || LooksLikeCodeByBytes(head)) {
            std::fprintf(stderr, "pellix: animal bundle %s: ignored %s (bundles carry data only)\n",
                         Shown(expectedAnimal).c_str(), Shown(c.name).c_str());
            // Skips the hash check too: an ignored entry needs no manifest line and no matching
            // hash. It is already in `present`, so a manifest that lists it still passes the check
            // after the loop.
            continue;
        }
        const auto listed = manifestHashes_.find(c.name);
        if (listed == manifestHashes_.end())
            return Fail("entry " + Shown(c.name) + " not in manifest.json");
        if (listed->second != hash) return Fail("entry " + Shown(c.name) + " hash mismatch");
        // Set only once the hash has matched, so a damaged rig.json never counts as present.
        if (c.name == kRig) rig = true;
        if (keep) keep->entries.emplace(c.name, std::move(bytes));
    }
    // The reverse of the check in the loop: a manifest listing "2x/head.png" fails if the zip has
    // no such file. Listing "manifest.json" itself fails too, as it is never a candidate.
    for (const auto& [name, hash] : manifestHashes_)
        if (!present.contains(name)) return Fail("entry " + Shown(name) + " missing from the zip");
    if (!rig) return Fail("no rig.json");
    if (keep) keep->animal = std::string(expectedAnimal);
    return true;
}

}  // namespace

std::optional<Bundle> ReadBundle(std::string_view zipBytes, std::string_view expectedAnimal,
                                 std::string* why, const BundleLimits& limits) {
    Bundle bundle;
    // Entries are added to `bundle` as they pass, so a late failure leaves it half filled;
    // returning nothing drops it whole.
    if (!Reader(limits, why).Run(zipBytes, expectedAnimal, &bundle)) return std::nullopt;
    return bundle;
}

bool VerifyBundle(std::string_view zipBytes, std::string_view expectedAnimal, std::string* why,
                  const BundleLimits& limits) {
    return Reader(limits, why).Run(zipBytes, expectedAnimal, nullptr);
}

}  // namespace pellix::animal
