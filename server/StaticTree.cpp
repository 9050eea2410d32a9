/*
 * Maps request paths to regular files under a root folder and answers them over HTTP with
 * content-hash tags, conditional requests and single ranges. The GET handler has StaticTree::Open
 * split the path, walk to the file one folder at a time and return its tag with either the bytes
 * in memory or an open descriptor. The handler then decides between 304, 416, 206 and 200 and
 * streams from whichever source it got. Hashes and small files are kept in a map shared by the
 * request threads under mutex_, and an entry is used only while the file's metadata still matches.
 */
#include "server/StaticTree.h"

#include <fcntl.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace pellix::server {
namespace fs = std::filesystem;

namespace {

// Setting bit 0x20 folds ASCII case: 'B' (0x42) and 'b' (0x62) both become 0x62.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Accepts plain decimal digits only. A sign, a space inside or a number of 20 digits gives
// nullopt, which ParseRange treats as a header to ignore.
std::optional<uint64_t> Digits(std::string_view s) {
    if (s.empty() || s.size() > 19) return std::nullopt;  // 19 digits always fit
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

// Deleter for the shared descriptor: closes it and frees the heap int that holds it.
void CloseFd(const int* fd) {
    if (*fd >= 0) ::close(*fd);
    delete fd;
}

// Full resolution, so that two writes within the same second can still be told apart.
int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ctime is compared as well because a program can set mtime back after changing the contents,
// while ctime moves on with the change.
bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
           Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

// Reads the whole of `fd` (`size` bytes), hashing it; the bytes are collected when `keep`.
bool ReadAndHash(int fd, uint64_t size, bool keep, std::string* bytes, std::string* etag) {
    crypto_generichash_state h;
    crypto_generichash_init(&h, nullptr, 0, 16);
    // At most 1 MiB, so hashing a large file does not need memory for all of it. An empty file
    // skips the loop and gets the hash of no data.
    std::string chunk(std::min<uint64_t>(size, 1u << 20), '\0');
    if (keep) bytes->resize(size);
    uint64_t done = 0;
    while (done < size) {
        // Kept bytes go straight to their final place; otherwise the same chunk is overwritten on
        // each pass.
        char* to = keep ? bytes->data() + done : chunk.data();
        const size_t want = keep ? size - done : std::min<uint64_t>(chunk.size(), size - done);
        // pread takes an explicit offset and leaves the descriptor's position alone, so another
        // attempt on the same descriptor starts at byte 0 again.
        const ssize_t n = ::pread(fd, to, want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // shorter than it was a moment ago
        crypto_generichash_update(&h, reinterpret_cast<const unsigned char*>(to),
                                  static_cast<unsigned long long>(n));
        done += static_cast<uint64_t>(n);
    }
    unsigned char digest[16];
    crypto_generichash_final(&h, digest, sizeof digest);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    *etag = std::string("\"") + hex + "\"";
    return true;
}

}  // namespace

std::string_view ContentTypeFor(std::string_view name) {
    // Only the last segment counts, so the dot in "v1.2/data" is not taken for an extension.
    const auto slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string_view ext = name.substr(dot + 1);
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html"},
        {"js", "application/javascript"},
        {"wasm", "application/wasm"},
        {"json", "application/json"},
        {"png", "image/png"},
        {"css", "text/css"},
        {"data", "application/octet-stream"},
    };
    for (const auto& [e, type] : kTypes)
        if (EqualsNoCase(ext, e)) return type;
    return "application/octet-stream";
}

PathVerdict SplitServedPath(std::string_view path, std::vector<std::string>* segments) {
    segments->clear();
    if (path.empty() || path.front() != '/') return PathVerdict::Bad;
    bool hidden = false;
    size_t at = 1;
    // `at` ends up past the end of the path after the last segment. For "/" it starts equal to the
    // size, yields one empty segment and leaves the list empty, which is NotFound.
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view seg = path.substr(at, end - at);
        at = end + 1;
        if (seg.empty()) continue;
        if (seg == "." || seg == "..") return PathVerdict::Bad;
        // A NUL would end the name early once it is passed on as a C string. The unsigned type
        // matters: bytes of UTF-8 names are 0x80 and above, and as negative chars they would count
        // as control characters.
        for (unsigned char c : seg)
            if (c < 0x20 || c == 0x7f) return PathVerdict::Bad;
        // Only noted here, so a later bad segment still decides: "/.x/a" is NotFound, "/.x/../a"
        // is Bad.
        if (seg.front() == '.') hidden = true;
        segments->emplace_back(seg);
    }
    if (hidden || segments->empty() || path.back() == '/') return PathVerdict::NotFound;
    return PathVerdict::Ok;
}

RangeVerdict ParseRange(std::string_view header, uint64_t size, ByteRange* range) {
    header = Trim(header);
    const auto eq = header.find('=');
    if (eq == std::string_view::npos || !EqualsNoCase(Trim(header.substr(0, eq)), "bytes"))
        return RangeVerdict::Whole;
    const std::string_view wanted = Trim(header.substr(eq + 1));
    // Several ranges are answered with the whole file, as nginx does with max_ranges 1: one
    // answer instead of a multipart body the game never asks for.
    if (wanted.find(',') != std::string_view::npos) return RangeVerdict::Whole;
    const auto dash = wanted.find('-');
    if (dash == std::string_view::npos) return RangeVerdict::Whole;
    const std::string_view a = Trim(wanted.substr(0, dash)), b = Trim(wanted.substr(dash + 1));
    // With size 1000, "bytes=-200" gives 800 to 999, and "bytes=-5000" gives the whole file as 0
    // to 999.
    if (a.empty()) {  // the last b bytes
        const auto n = Digits(b);
        if (!n) return RangeVerdict::Whole;
        // Returning here for an empty file also keeps size - 1 below from wrapping around.
        if (*n == 0 || size == 0) return RangeVerdict::Unsatisfiable;
        range->first = *n >= size ? 0 : size - *n;
        range->last = size - 1;
        return RangeVerdict::One;
    }
    const auto first = Digits(a);
    if (!first) return RangeVerdict::Whole;
    uint64_t last = size == 0 ? 0 : size - 1;
    if (!b.empty()) {
        const auto l = Digits(b);
        // A reversed range such as "500-200" is invalid rather than unsatisfiable, so the header
        // is ignored. An end beyond the file is clamped: "900-5000" of 1000 bytes becomes 900 to
        // 999.
        if (!l || *l < *first) return RangeVerdict::Whole;
        last = std::min(last, *l);
    }
    // This also catches an empty file, where no first byte can be below the size.
    if (*first >= size) return RangeVerdict::Unsatisfiable;
    range->first = *first;
    range->last = last;
    return RangeVerdict::One;
}

bool EtagMatches(std::string_view ifNoneMatch, std::string_view etag) {
    // Weak comparison: the W/ mark is dropped on both sides, so W/"x" equals "x". The quotes stay
    // part of the tag.
    auto strip = [](std::string_view t) {
        t = Trim(t);
        if (t.size() >= 2 && t[0] == 'W' && t[1] == '/') t.remove_prefix(2);
        return t;
    };
    ifNoneMatch = Trim(ifNoneMatch);
    if (ifNoneMatch == "*") return true;
    const std::string_view ours = strip(etag);
    // Goes through the comma-separated list. Splitting at commas suits our own tags, which are
    // quoted hex digits and contain none.
    while (!ifNoneMatch.empty()) {
        const auto comma = ifNoneMatch.find(',');
        if (strip(ifNoneMatch.substr(0, comma)) == ours) return true;
        if (comma == std::string_view::npos) break;
        ifNoneMatch.remove_prefix(comma + 1);
    }
    return false;
}

StaticTree::StaticTree(fs::path root) : root_(std::move(root)) {
    // libsodium must be initialised before it is used for hashing. A repeated call returns 1, so
    // only a negative result is a failure.
    if (sodium_init() < 0) std::fprintf(stderr, "pellix-server: libsodium did not start\n");
}

bool StaticTree::Check(std::string* error) const {
    const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = root_.string() + " is not a folder this server can read";
        return false;
    }
    ::close(fd);
    return true;
}

// Resolves the path, checks the file by its open descriptor, then answers from the kept entry or
// reads and hashes the file anew. On status 200 exactly one of `bytes` and `fd` is set.
StaticTree::File StaticTree::Open(std::string_view requestPath) {
    File out;
    std::vector<std::string> segments;
    switch (SplitServedPath(requestPath, &segments)) {
        case PathVerdict::Bad:
            out.status = 400;
            return out;
        case PathVerdict::NotFound:
            out.status = 404;
            return out;
        case PathVerdict::Ok:
            break;
    }
    // The default for the early returns below: a missing folder, a link and a pipe all look like a
    // missing file to the client.
    out.status = 404;
    // The root by name on every request: a rebuild that replaces the folder is picked up.
    int dir = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return out;
    // Built from the segments, so "/a//b" and "/a/b" share the entry "a/b".
    std::string key;
    // Opens each folder relative to the previous one. O_NOFOLLOW only guards the last component of
    // a path, so opening the joined path in one call would follow links in the middle.
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        const int next =
            ::openat(dir, segments[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        if (next < 0) return out;
        dir = next;
        key += segments[i];
        key += '/';
    }
    key += segments.back();
    // Non-blocking so that a pipe in the tree cannot hold a worker; it is refused below anyway.
    const int fd =
        ::openat(dir, segments.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dir);
    if (fd < 0) return out;
    // From here on the shared pointer owns the descriptor, and every return closes it unless `out`
    // takes it over.
    std::shared_ptr<const int> file(new int(fd), CloseFd);
    struct stat st {};
    // fstat asks about the file actually opened; a check by name could see another file if it were
    // replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return out;

    auto matches = [&st](const Kept& k) {
        return k.dev == st.st_dev && k.ino == st.st_ino &&
               k.size == static_cast<uint64_t>(st.st_size) &&
               k.mtimeNs == Nanoseconds(st.st_mtim) && k.ctimeNs == Nanoseconds(st.st_ctim);
    };
    {
        std::shared_lock lock(mutex_);
        const auto it = kept_.find(key);
        if (it != kept_.end() && matches(it->second)) {
            out.status = 200;
            out.etag = it->second.etag;
            out.size = it->second.size;
            out.bytes = it->second.bytes;
            // With the bytes in memory the descriptor is not passed on and closes on return.
            if (!out.bytes) out.fd = std::move(file);
            return out;
        }
    }

    // A new file or a new version: read it whole (hashing it) and make sure it did not change
    // meanwhile, so the tag always belongs to the bytes sent under it.
    const bool small = static_cast<uint64_t>(st.st_size) <= kMaxKeptFileBytes;
    std::string bytes, etag;
    bool stable = false;
    // The metadata from before and after the read must agree. After a mismatch the newer metadata
    // becomes the base of the next attempt, so a file that changed once is served on the second;
    // after three failures the client gets 503.
    for (int attempt = 0; attempt < 3 && !stable; ++attempt) {
        struct stat after {};
        const bool read = ReadAndHash(fd, static_cast<uint64_t>(st.st_size), small, &bytes, &etag);
        if (::fstat(fd, &after) != 0) break;
        stable = read && SameVersion(st, after);
        st = after;
    }
    if (!stable) {
        out.status = 503;
        return out;
    }
    Kept k{static_cast<uint64_t>(st.st_dev),
           static_cast<uint64_t>(st.st_ino),
           static_cast<uint64_t>(st.st_size),
           Nanoseconds(st.st_mtim),
           Nanoseconds(st.st_ctim),
           etag,
           nullptr};
    std::shared_ptr<const std::string> shared;
    // Stays null for a large file, which is then sent from the descriptor.
    if (small) shared = std::make_shared<const std::string>(std::move(bytes));
    {
        std::unique_lock lock(mutex_);
        auto& slot = kept_[key];
        // The replaced version's bytes leave the total before the budget check. This also keeps
        // the total right when two threads read the same new file: the second replaces the first
        // one's entry instead of being counted twice.
        if (slot.bytes) keptBytes_ -= slot.bytes->size();
        // Without room the entry keeps only the tag and the metadata. This answer still uses the
        // bytes just read; later ones read from the descriptor, without hashing again.
        if (shared && keptBytes_ + shared->size() <= kKeptBytes) {
            k.bytes = shared;
            keptBytes_ += shared->size();
        }
        slot = std::move(k);
    }
    out.status = 200;
    out.etag = std::move(etag);
    out.size = static_cast<uint64_t>(st.st_size);
    out.bytes = shared;
    if (!out.bytes) out.fd = std::move(file);
    return out;
}

void InstallStaticRoutes(httplib::Server& server, StaticTree& tree) {
    // Bodies of refused methods are read and dropped; nothing here takes a body.
    server.set_payload_max_length(64u * 1024u);
    // httplib also sends HEAD requests to GET handlers. The handler holds `tree` by reference, so
    // the tree must outlive the server.
    server.Get(".*", [&tree](const httplib::Request& req, httplib::Response& res) {
        // The library has already parsed the Range header and would cut whatever this handler
        // answers once more (a 304 or a 404 included), without clamping the range to the file.
        // The range is applied here instead.
        const_cast<httplib::Request&>(req).ranges.clear();
        // The files are public and read without credentials: the browser game, served from
        // another address, may read them (its fetches are plain GETs, so no preflight).
        res.set_header("Access-Control-Allow-Origin", "*");
        StaticTree::File f = tree.Open(req.path);
        if (f.status != 200) {
            res.status = f.status;
            res.set_content(f.status == 400   ? "bad request\n"
                            : f.status == 404 ? "not found\n"
                                              : "the file is being changed; try again\n",
                            "text/plain");
            return;
        }
        // Set before the checks below so that 304 and 416 answers carry the tag too.
        res.set_header("ETag", f.etag);
        res.set_header("Cache-Control", kAssetCacheControl);
        res.set_header("Accept-Ranges", "bytes");
        // Comes before the range: a client that already has this version gets 304 even if it asked
        // for a part.
        if (req.has_header("If-None-Match") &&
            EtagMatches(req.get_header_value("If-None-Match"), f.etag)) {
            res.status = 304;
            return;
        }
        // Starts out as the whole file, which is what a Whole verdict leaves in place. The test
        // for zero keeps size - 1 from wrapping.
        ByteRange r{0, f.size == 0 ? 0 : f.size - 1};
        RangeVerdict verdict = RangeVerdict::Whole;
        // An If-Range naming another version asks for the whole new file.
        if (req.has_header("Range") &&
            (!req.has_header("If-Range") || req.get_header_value("If-Range") == f.etag))
            verdict = ParseRange(req.get_header_value("Range"), f.size, &r);
        if (verdict == RangeVerdict::Unsatisfiable) {
            res.status = 416;
            // The star form gives the real size, so the client can ask again with a range that
            // fits.
            res.set_header("Content-Range", "bytes */" + std::to_string(f.size));
            return;
        }
        const std::string type(ContentTypeFor(req.path));
        if (verdict == RangeVerdict::One) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(r.first) + "-" +
                                                std::to_string(r.last) + "/" +
                                                std::to_string(f.size));
        } else {
            res.status = 200;
        }
        // An empty file needs its own answer, since first and last are both 0 and the length below
        // would come out as 1.
        if (f.size == 0) {
            res.set_content("", type);
            return;
        }
        const uint64_t base = r.first;
        // Both ends are included: 800 to 999 is 200 bytes.
        const size_t length = static_cast<size_t>(r.last - r.first + 1);
        if (f.bytes) {
            // The provider runs after this handler has returned, so it holds its own reference to
            // the bytes; a newer version may replace the kept entry meanwhile. `offset` counts
            // from the start of the body: for the range 800 to 999, offset 0 is byte 800 of the
            // file.
            res.set_content_provider(
                length, type,
                [bytes = f.bytes, base](size_t offset, size_t n, httplib::DataSink& sink) {
                    return sink.write(bytes->data() + base + offset, n);
                });
            return;
        }
        // Sends at most 64 KiB per call, and the library calls again with a larger offset until
        // `length` is reached. The captured descriptor keeps the opened file readable even if its
        // name is replaced during the download.
        res.set_content_provider(
            length, type, [fd = f.fd, base](size_t offset, size_t n, httplib::DataSink& sink) {
                char buf[64 * 1024];
                const ssize_t got =
                    ::pread(*fd, buf, std::min(n, sizeof buf), static_cast<off_t>(base + offset));
                // Shorter than when it was opened: the answer is cut.
                return got > 0 && sink.write(buf, static_cast<size_t>(got));
            });
    });
    // A 405 answer has to name the allowed methods, hence the Allow header.
    const auto refuse = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("only GET and HEAD\n", "text/plain");
    };
    server.Post(".*", refuse);
    server.Put(".*", refuse);
    server.Patch(".*", refuse);
    server.Delete(".*", refuse);
    server.Options(".*", refuse);
}

}  // namespace pellix::server
