/*
 * Boils a program id and the package's designer inputs down to one hash key, and keeps such keys
 * in a small text file. The cache object holds nothing but the file's path: Contains and Remember
 * both read the file afresh through Keys, and Remember then rewrites it whole. Anything that is
 * not a well-formed key is refused on the way in and skipped on the way out, so a damaged file can
 * only lose keys.
 */
#include "app/CheckedData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <sodium.h>

#include "engine/io/Files.h"
#include "settings/DesignerData.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <elf.h>
#include <link.h>
#endif

namespace pellix::app {

namespace {

// Both the first line of the file and the first piece hashed into a key, so changing it drops old
// files and old keys together.
constexpr std::string_view kHeader = "pellix checked data 1";
constexpr size_t kKeyChars = 64;
// A full file is 1062 bytes: 22 for the header line and 16 times 65 for the keys. Reading stops at
// this limit, and a key cut off there is too short to pass IsKey.
constexpr std::streamsize kMaxFileBytes = 64 * 1024;  // far more than kMaxKeys lines

std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// Lower case only, as Hex writes it. The empty string that CheckedDataKey returns on failure is no
// key either.
bool IsKey(std::string_view s) {
    return s.size() == kKeyChars && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Each piece goes in with its length first, so no two sequences of pieces hash alike.
void Feed(crypto_generichash_state& state, std::string_view piece) {
    // With lengths, "ab" then "c" goes in as 2, ab, 1, c, while "a" then "bc" goes in as 1, a, 2,
    // bc. Widening to 64 bits keeps the shift by 56 defined where size_t has 32.
    const uint64_t n = piece.size();
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(n >> (8 * i));
    crypto_generichash_update(&state, length, sizeof length);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                              piece.size());
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Called by dl_iterate_phdr, which stops at the first non-zero return, so returning 1 on both
// paths keeps the shared libraries out.
int FindBuildId(struct dl_phdr_info* info, size_t, void* data) {
    auto* out = static_cast<std::optional<std::string>*>(data);
    // The first object listed is the program itself.
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            // Copied out rather than read in place, so the note's alignment does not matter.
            std::memcpy(&note, p, sizeof note);
            const unsigned char* name = p + sizeof note;
            // Name and descriptor are each padded to a multiple of four: a size of 5 takes 8
            // bytes, a size of 20 stays 20.
            const unsigned char* desc = name + ((note.n_namesz + 3) & ~3u);
            const unsigned char* next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > end) break;
            // The name size of 4 counts the closing zero byte, which memcmp compares as well.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0 && note.n_descsz > 0) {
                *out = Hex(desc, note.n_descsz);
                return 1;
            }
            p = next;
        }
    }
    return 1;  // only the program is looked at
}
#endif

}  // namespace

std::optional<std::string> ProgramBuildId() {
    std::optional<std::string> id;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    dl_iterate_phdr(FindBuildId, &id);
#endif
    return id;
}

std::string CheckedDataKey(std::string_view programId) {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) return {};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    Feed(state, kHeader);
    Feed(state, programId);
    DesignerData::ForEachPackageInput([&state](std::string_view name, const std::string* bytes) {
        Feed(state, name);
        // A file that cannot be read hashes unlike any contents, the empty file included.
        Feed(state, bytes ? std::string_view("+") : std::string_view("-"));
        if (bytes) Feed(state, *bytes);
    });
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash_final(&state, digest, sizeof digest);
    return Hex(digest, sizeof digest);
}

std::optional<std::filesystem::path> CheckedDataCache::DefaultFile() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path counts. An empty or relative value falls through to HOME, so the cache
    // never lands in the working directory.
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "pellix/checked-data";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".cache/pellix/checked-data";
    return std::nullopt;
}

std::vector<std::string> CheckedDataCache::Keys() const {
    std::vector<std::string> keys;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return keys;
    std::string text(static_cast<size_t>(kMaxFileBytes), '\0');
    in.read(text.data(), kMaxFileBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    std::string_view rest(text);
    bool first = true;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        // On a last line without a newline eol is npos, so substr takes all that is left and the
        // next step ends the loop.
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (first) {
            // Another format, or not ours at all: nothing in it counts.
            if (line != kHeader) return {};
            first = false;
        } else if (IsKey(line)) {
            keys.emplace_back(line);
        }
    }
    return keys;
}

bool CheckedDataCache::Contains(std::string_view key) const {
    if (!IsKey(key)) return false;
    const std::vector<std::string> keys = Keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool CheckedDataCache::Remember(std::string_view key) const {
    if (!IsKey(key)) return false;
    std::vector<std::string> keys = Keys();
    // Taking the key out before appending it moves a known key to the newest place instead of
    // listing it twice.
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    keys.emplace_back(key);
    // The oldest stand first, so 17 keys lose the one at the front.
    if (keys.size() > kMaxKeys) keys.erase(keys.begin(), keys.end() - kMaxKeys);
    std::string text(kHeader);
    text.push_back('\n');
    for (const std::string& k : keys)
        text.append(k).push_back('\n');
    // The cache folder may not exist yet on a first run.
    if (!engine::Files::MakeFolders(file_.parent_path())) return false;
    return engine::Files::WriteAllAtomic(file_, text);
}

}  // namespace pellix::app
