// Animal bundles arrive from the network: every hostile or broken zip is refused with a reason
// (and the same verdict from the verify-only path), a good one is read whole, and the builder's
// zip is the same bytes on every run.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "animal/Bundle.h"

namespace pellix::animal {
namespace {

namespace fs = std::filesystem;

// Put in the rig's bytes; a reason must never echo an entry's content.
constexpr std::string_view kMarker = "RIG-CONTENT-MARKER";

// One zip entry as a test describes it. `symlink` makes MakeZip mark the entry as a symbolic link,
// with `bytes` as the link's target.
struct Entry {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string hex;
    for (unsigned char b : digest) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// A zip of `entries` in this order, built in memory.
std::string MakeZip(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!zip) ADD_FAILURE() << zip_error_strerror(&error);
    // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
    // alive to be read back, and zip_source_free releases it at the end.
    zip_source_keep(memory);
    for (const Entry& e : entries) {
        // libzip does not copy the bytes and reads them in zip_close, so `entries` must stay
        // unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t i = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (i < 0) ADD_FAILURE() << e.name << ": " << zip_strerror(zip);
        // The Unix file mode sits in the upper 16 bits of the external attributes, hence the
        // shift; S_IFLNK there is what makes an entry a symbolic link.
        if (e.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) != 0) ADD_FAILURE() << zip_strerror(zip);
    std::string out;
    zip_source_open(memory);
    // Seeking to the end and asking for the position gives the size of the finished zip; the
    // second seek goes back to read it from the start.
    zip_source_seek(memory, 0, SEEK_END);
    out.resize(size_t(zip_source_tell(memory)));
    zip_source_seek(memory, 0, SEEK_SET);
    zip_source_read(memory, out.data(), out.size());
    zip_source_close(memory);
    zip_source_free(memory);
    zip_error_fini(&error);
    return out;
}

// Maps each listed name to the hash of its bytes. The list is separate from the zip's real content
// so that a test can make the two disagree.
std::string Manifest(std::string_view animal, const std::vector<Entry>& listed) {
    nlohmann::json hashes = nlohmann::json::object();
    for (const Entry& e : listed)
        hashes[e.name] = Sha256Hex(e.bytes);
    return nlohmann::json{{"format", 1}, {"animal", animal}, {"entries", hashes}}.dump();
}

// The order matters: cases below change the entry at index 1, the small picture, and drop the
// first one, the rig.
std::vector<Entry> Files() {
    return {{"rig.json",
             "{\"format\":1,\"animal\":\"Tiger\",\"note\":\"" + std::string(kMarker) + "\"}"},
            {"1x/body.png", "\x89PNG small body"},
            {"2x/body.png", "\x89PNG large body"}};
}

// The manifest listing `listed`, then `files`.
std::string BundleZip(const std::vector<Entry>& files, const std::vector<Entry>& listed,
                      std::string_view animal = "Tiger") {
    std::vector<Entry> all{{"manifest.json", Manifest(animal, listed)}};
    all.insert(all.end(), files.begin(), files.end());
    return MakeZip(all);
}

// Adds one entry to `files`. With `listed` true the manifest names it with its right hash, so a
// refusal must come from the entry itself and not from a gap in the manifest.
std::string With(std::vector<Entry> files, Entry extra, bool listed) {
    std::vector<Entry> withExtra = files;
    withExtra.push_back(extra);
    return BundleZip(withExtra, listed ? withExtra : files);
}

// Rewrites the uncompressed size of `name` in its local and central headers.
std::string ClaimSize(std::string zip, std::string_view name, uint32_t size) {
    // Walks over each hit of a header signature. `sizeAt`, `nameLenAt` and `nameAt` are offsets
    // from the signature, and numbers are little-endian: 1000 is 0x3e8 and is written as e8 03 00
    // 00. The local and the central header hold the same fields at different offsets, hence the
    // two calls below.
    const auto patch = [&](std::string_view signature, size_t sizeAt, size_t nameLenAt,
                           size_t nameAt) {
        for (size_t at = zip.find(signature); at != std::string::npos;
             at = zip.find(signature, at + 1)) {
            const size_t len = uint8_t(zip[at + nameLenAt]) | uint8_t(zip[at + nameLenAt + 1]) << 8;
            if (std::string_view(zip).substr(at + nameAt, len) != name) continue;
            for (int b = 0; b < 4; ++b)
                zip[at + sizeAt + b] = char(size >> (8 * b));
        }
    };
    patch("PK\x03\x04", 22, 26, 30);
    patch("PK\x01\x02", 24, 28, 46);
    return zip;
}

const Entry& Zeros() {  // 100 MB that deflate to about 100 KB
    // Static, so the 100 MB are built once and shared by the cases.
    static const Entry zeros{"1x/zeros.png", std::string(size_t{100} << 20, '\0')};
    return zeros;
}
const std::string& BombZip() {
    static const std::string zip = With(Files(), Zeros(), true);
    return zip;
}

// One case: a zip that must be refused, built when its turn comes, and a part of the expected
// reason. An empty `why` accepts a reason of any wording, as the loop checks separately that there
// is one.
struct Refused {
    const char* label;
    std::function<std::string()> zip;
    const char* why;  // a part of the reason
    BundleLimits limits = {};
};

TEST(AnimalBundle, RefusesHostileAndBrokenBundles) {
    std::vector<Refused> cases = {
        {"zip slip up",
         [] {
             return With(Files(), {"../x", "data"}, true);
         },
         "entry name"},
        {"absolute",
         [] {
             return With(Files(), {"/etc/x", "data"}, true);
         },
         "entry name"},
        {"slip inside",
         [] {
             return With(Files(), {"a/../../b", "data"}, true);
         },
         "entry name"},
        {"backslash",
         [] {
             return With(Files(), {"a\\b", "data"}, true);
         },
         "entry name"},
        {"empty part",
         [] {
             return With(Files(), {"1x//b.png", "data"}, true);
         },
         "entry name"},
        {"symlink",
         [] {
             return With(Files(), {"1x/link.png", "/etc/passwd", true}, true);
         },
         "symbolic link"},
        {"hash mismatch",
         [] {
             std::vector<Entry> listed = Files();
             // The manifest is made from these changed bytes while the zip keeps the real ones, so
             // the hashes differ.
             listed[1].bytes = "other bytes";
             return BundleZip(Files(), listed);
         },
         "hash mismatch"},
        {"not in manifest",
         [] {
             return With(Files(), {"1x/extra.png", "x"}, false);
         },
         "not in manifest"},
        {"listed, not in zip",
         [] {
             std::vector<Entry> listed = Files();
             listed.push_back({"2x/gone.png", "x"});
             return BundleZip(Files(), listed);
         },
         "missing from the zip"},
        {"name given twice",
         [] {
             std::string zip = With(Files(), {"1x/bodz.png", "\x89PNG twin"}, true);
             // libzip will not add the same name twice, so the twin goes in under a name of the
             // same length, 11 characters, and is renamed in the raw bytes. Equal length keeps the
             // offsets in the zip valid.
             for (size_t at; (at = zip.find("1x/bodz.png")) != std::string::npos;)
                 zip.replace(at, 11, "1x/body.png");
             return zip;
         },
         "given twice"},
        {"unknown format",
         [] {
             std::string manifest = Manifest("Tiger", Files());
             manifest.replace(manifest.find("\"format\":1"), 10, "\"format\":2");
             std::vector<Entry> all{{"manifest.json", manifest}};
             for (const Entry& e : Files())
                 all.push_back(e);
             return MakeZip(all);
         },
         "unknown format"},
        {"another animal", [] { return BundleZip(Files(), Files(), "Lion"); }, "not \"Tiger\""},
        {"no manifest", [] { return MakeZip(Files()); }, "no manifest"},
        {"manifest not JSON",
         [] {
             std::vector<Entry> all{{"manifest.json", "{\"format\":1,"}};
             for (const Entry& e : Files())
                 all.push_back(e);
             return MakeZip(all);
         },
         "manifest.json unreadable"},
        {"no rig",
         [] {
             std::vector<Entry> files = Files();
             files.erase(files.begin());
             return BundleZip(files, files);
         },
         "no rig.json"},
        {"bomb", [] { return BombZip(); }, "larger than 16777216 bytes"},
        {"header understates size", [] { return ClaimSize(BombZip(), Zeros().name, 1000); },
         "larger than declared"},
        {"entries over the total",
         [] { return BundleZip(Files(), Files()); },
         "together",
         {.maxUncompressed = 100}},
        {"too many entries",
         [] {
             // With the three usual files and the manifest this makes 304 entries.
             std::vector<Entry> files = Files();
             for (int i = 0; i < 300; ++i)
                 files.push_back({"1x/p" + std::to_string(i), "x"});
             return BundleZip(files, files);
         },
         "more than 256 entries"},
        {"over the size cap",
         [] { return BundleZip(Files(), Files()); },
         "larger than 200 bytes",
         {.maxBytes = 200}},
        {"truncated",
         [] {
             // A zip's central directory is at its end, so the first half lacks it.
             const std::string whole = BundleZip(Files(), Files());
             return whole.substr(0, whole.size() / 2);
         },
         ""},
        {"garbage", [] { return std::string(4000, '\x5a'); }, "not a zip"},
        {"empty", [] { return std::string(); }, "empty"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string zip = c.zip();
        std::string why, verifyWhy;
        EXPECT_FALSE(ReadBundle(zip, "Tiger", &why, c.limits).has_value());
        EXPECT_FALSE(VerifyBundle(zip, "Tiger", &verifyWhy, c.limits));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(why, verifyWhy);
        EXPECT_EQ(why.find(kMarker), std::string::npos) << why;
    }
}

TEST(AnimalBundle, ReadsAGoodBundleAndDropsCode) {
    std::vector<Entry> files = Files();
    files.push_back({"1x/", ""});  // a folder entry, as zip tools add them
    files.push_back({"lib/evil.so", "plugin"});
    // Named like a picture but starting with the ELF magic, so it has to be recognised by content.
    // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
    files.push_back({"1x/tail.png",
                     "\x7f"
                     "ELF\x02\x01"});
    files.push_back({"run.exe", "MZ\x90\x00"});
    // Index 4 below is lib/evil.so, after the three usual files and the folder entry. The folder,
    // the ELF file and the exe stay unlisted and must still not fail the bundle.
    std::vector<Entry> listed = Files();
    listed.push_back(files[4]);  // a listed code entry is dropped too
    std::string why;
    const std::optional<Bundle> bundle = ReadBundle(BundleZip(files, listed), "Tiger", &why);
    ASSERT_TRUE(bundle.has_value()) << why;
    EXPECT_EQ(bundle->animal, "Tiger");
    std::map<std::string, std::string> expected;
    // Just the three usual files are expected: neither the manifest nor the dropped entries appear
    // in the result.
    for (const Entry& e : Files())
        expected[e.name] = e.bytes;
    EXPECT_EQ(bundle->entries, expected);
    EXPECT_TRUE(VerifyBundle(BundleZip(files, listed), "Tiger", &why)) << why;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AnimalBundle, BuilderWritesTheSameReadableZipEveryRun) {
    const fs::path dir = fs::path(std::getenv("PELLIX_TEST_BINARY_DIR")) / "test_scratch/bundle";
    fs::create_directories(dir);
    const std::string base = std::string(PELLIX_BUNDLE_BIN) + " --animal Tiger --in " +
                             PELLIX_BUNDLE_FIXTURE + " --out ";
    // Another run, another time zone: zip times are local, the bytes must not be.
    ASSERT_EQ(std::system((base + (dir / "a").string()).c_str()), 0);
    ASSERT_EQ(std::system(("TZ=Pacific/Auckland " + base + (dir / "b").string()).c_str()), 0);
    const std::string a = ReadFile(dir / "a");
    EXPECT_EQ(a, ReadFile(dir / "b"));

    std::string why;
    const std::optional<Bundle> bundle = ReadBundle(a, "Tiger", &why);
    ASSERT_TRUE(bundle.has_value()) << why;
    EXPECT_EQ(bundle->entries.at("1x/body.png"),
              ReadFile(fs::path(PELLIX_BUNDLE_FIXTURE) / "1x/body.png"));

    zip_error_t error;
    zip_error_init(&error);
    // The source points into `a` without copying, so `a` must outlive `zip`.
    zip_t* zip =
        zip_open_from_source(zip_source_buffer_create(a.data(), a.size(), 0, &error), 0, &error);
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        names.push_back(st.name);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        const std::tm* when = std::localtime(&st.mtime);
        // tm_year counts from 1900 and tm_mon from 0, so 1 January 1980 gives 80 * 10000 + 0 * 100
        // + 1 = 800001. That is the earliest date a zip's DOS time can hold.
        EXPECT_EQ(when->tm_year * 10000 + when->tm_mon * 100 + when->tm_mday, 800001) << st.name;
        // Zip tools may store further timestamps in extra fields, which could differ between runs,
        // so neither header may have one.
        EXPECT_EQ(zip_file_extra_fields_count(zip, zip_uint64_t(i), ZIP_FL_LOCAL | ZIP_FL_CENTRAL),
                  0)
            << st.name;
    }
    zip_discard(zip);
    zip_error_fini(&error);
    // The manifest comes first and the other entries follow in name order; a fixed order is part
    // of what keeps the bytes equal between runs.
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "1x/body.png", "2x/body.png",
                                               "rig.json"}));
}

}  // namespace
}  // namespace pellix::animal
