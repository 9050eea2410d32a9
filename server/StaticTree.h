#pragma once
// A folder served read-only over http (the animal bundles, a web build): GET and HEAD of the
// regular files under the root, with a strong ETag, If-None-Match, single byte ranges and a
// Content-Type by extension. nginx serves the same tree the same way (server/nginx/assets.conf).
//
// What is never served: a name with a "." or ".." segment, a dot file or a file inside a dot
// folder, anything reached through a symbolic link (each step is opened without following links,
// so a link can never lead out of the root), folders (no listings), and anything but a regular
// file (no pipes or devices).
//
// The ETag is a hash of the contents rather than of size and modification time: the bundles are
// built byte for byte the same from the same sources, so a rebuild, a copy to another machine or
// a second mirror keeps the tag of an unchanged file and clients do not download it again. The
// hash is taken once per version of a file (known by inode, size, mtime and ctime, checked on
// every request) and kept; files up to kMaxKeptFileBytes are kept in memory as well.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
}

namespace pellix::server {

inline constexpr size_t kMaxKeptFileBytes = 16u << 20;
inline constexpr size_t kKeptBytes = 256u << 20;  // all files kept in memory together
inline constexpr const char* kAssetCacheControl = "no-cache";

// "application/wasm" for "x.wasm"; "application/octet-stream" for a name without a known
// extension (the bundles have none).
std::string_view ContentTypeFor(std::string_view name);

// The segments of a request path (already percent-decoded) naming a file under the root, or
// nullopt when the path must not be served. Empty segments are dropped ("a//b" is "a/b"); a path
// ending in "/" names a folder and is refused.
enum class PathVerdict { Ok, NotFound, Bad };
PathVerdict SplitServedPath(std::string_view path, std::vector<std::string>* segments);

// One byte range [first, last] of a file of `size` bytes.
struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;
};
// The Range header against a file of `size` bytes: Whole (no range, several ranges, or not a
// byte range: the whole file is sent), One (`range` set, clamped to the file), Unsatisfiable.
enum class RangeVerdict { Whole, One, Unsatisfiable };
RangeVerdict ParseRange(std::string_view header, uint64_t size, ByteRange* range);

// Whether an If-None-Match header value matches `etag` (weak comparison, "*" matches any).
bool EtagMatches(std::string_view ifNoneMatch, std::string_view etag);

class StaticTree {
public:
    explicit StaticTree(std::filesystem::path root);

    // False with `error` when the root is not a readable folder.
    bool Check(std::string* error) const;

    struct File {
        int status = 200;  // 200, 404, 400, 503 (the file kept changing while it was read)
        std::string etag;
        uint64_t size = 0;
        std::shared_ptr<const std::string> bytes;  // the whole file, when kept in memory
        std::shared_ptr<const int> fd;  // else the open file (closed with the last reference)
    };
    File Open(std::string_view requestPath);

private:
    struct Kept {
        uint64_t dev = 0, ino = 0, size = 0;
        int64_t mtimeNs = 0, ctimeNs = 0;
        std::string etag;
        std::shared_ptr<const std::string> bytes;
    };

    std::filesystem::path root_;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, Kept> kept_;
    size_t keptBytes_ = 0;
};

// GET and HEAD of every path from `tree`; other methods are answered 405.
void InstallStaticRoutes(httplib::Server& server, StaticTree& tree);

}  // namespace pellix::server
