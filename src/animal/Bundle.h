#pragma once
// Downloaded animal bundles: one zip per animal, read from memory and checked whole before the
// game uses any of it. A bundle holds "manifest.json" (format, animal name and the SHA-256 of
// every other entry), the built "rig.json" and the part pictures ("1x/<part>.png",
// "2x/<part>.png"). A bundle comes from the network, so every name, size and hash is checked:
// nothing of a refused bundle is kept, and nothing is ever written to disk by entry name.
//
// What is refused: not a zip; a zip over maxBytes or with more than maxEntries entries; a name
// that is absolute, holds "..", "." or empty parts, a backslash, a ':' or a control character; a
// name given twice; a symbolic link; an entry whose declared or actual size is over
// maxEntryBytes, or all entries together over maxUncompressed (actual bytes are counted while
// inflating, so a header that lies about the size gets no further than its cap); a missing or
// unreadable manifest, a format other than 1, another animal's name; an entry the manifest does
// not list, a listed one the zip lacks, a hash that does not match; no rig.json.
// What is skipped: directory entries (zip tools add them; they carry nothing). What is ignored:
// entries that look like code (by extension: .so .dll .js .lua .py .sh .glsl .hlsl .spv .shader
// .dex .jar; or starting with an ELF or MZ executable header) are dropped with a console line,
// listed in the manifest or not: a bundle carries data only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellix::animal {

struct BundleLimits {
    size_t maxBytes = size_t{16} << 20;  // the zip file itself
    int maxEntries = 256;
    uint64_t maxUncompressed = uint64_t{64} << 20;  // all entries together, inflated
    uint64_t maxEntryBytes = uint64_t{16} << 20;    // any one entry, inflated
};

struct Bundle {
    std::string animal;
    // Entry name -> its bytes, every one matching its manifest hash. The manifest itself and
    // ignored entries are not in here.
    std::map<std::string, std::string> entries;
};

// The bundle in `zipBytes` when it passes every check and names `expectedAnimal`; otherwise
// nothing, and `why` (when given) holds a short reason (never any of the entries' bytes).
std::optional<Bundle> ReadBundle(std::string_view zipBytes, std::string_view expectedAnimal,
                                 std::string* why, const BundleLimits& limits = {});

// The same checks as ReadBundle without keeping the entries (memory stays at one read buffer).
bool VerifyBundle(std::string_view zipBytes, std::string_view expectedAnimal, std::string* why,
                  const BundleLimits& limits = {});

}  // namespace pellix::animal
