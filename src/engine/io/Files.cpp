/*
 * File helpers on top of std::filesystem and POSIX calls: replacing a file in one step, reading
 * and listing, creating folders, and joining names to a base folder. WriteAllAtomic writes a
 * temporary file, syncs it and renames it over the target, and List hides such temporaries by the
 * marker both share. Failures are returned as false, nullopt or an empty list, with a message
 * where the caller passes an error string.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace pellix::engine {
namespace fs = std::filesystem;

namespace {

// Marks the temporary files of WriteAllAtomic so List() can leave out those a crash left behind.
constexpr std::string_view kTempMarker = ".pellix-tmp-";

void SetError(std::string* error, const std::string& what, const fs::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
}

// write may take only part of the data or be interrupted by a signal, so it is repeated with what
// remains. Empty data succeeds without a call.
bool WriteFully(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int FsyncRetry(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Makes a finished rename durable: the new directory entry is on disk once this returns.
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which here means the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    FsyncRetry(fd);
    ::close(fd);
}

}  // namespace

bool Files::WriteAllAtomic(const fs::path& path, std::string_view contents, std::string* error) {
    const fs::path folder = path.parent_path();
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        if (error) *error = "not a file path: " + path.string();
        return false;
    }
    // The temporary sits in the target's own folder because rename cannot cross file systems. For
    // save.json the template is .save.json.pellix-tmp-XXXXXX; mkostemp needs the six X at the end
    // and replaces them in place, so tempPath then holds the real name.
    std::string tempPath = (folder / ("." + name + std::string(kTempMarker) + "XXXXXX")).string();
    int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file for", path, errno);
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target name on
    // an empty or partial file.
    bool ok = WriteFully(fd, contents) && FsyncRetry(fd) == 0;
    // Saved at once because the close and unlink calls below may overwrite errno.
    int err = errno;
    // close runs whether or not the write worked, but its error counts only if nothing failed
    // earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        SetError(error, "cannot write", path, err);
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool Files::Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::vector<std::string> Files::List(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        if (name.size() > 1 && name[0] == '.' && name.find(kTempMarker) != std::string::npos) {
            continue;
        }
        names.push_back(std::move(name));
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> Files::ReadText(const fs::path& path) {
    std::error_code ec;
    // Turns away folders, devices and pipes; opening a pipe could block.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // For an empty file the insertion sets failbit on `text` but does not make `in` bad, so the
    // result is an empty string and not nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool Files::MakeFolders(const fs::path& folder, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder)) return true;
    if (error) {
        *error = "cannot create folder " + folder.string() + ": " +
                 (ec ? ec.message() : std::string("a file of that name exists"));
    }
    return false;
}

bool Files::IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; a view built from the literal alone would
    // end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<fs::path> Files::SafeJoin(const fs::path& base, std::string_view name) {
    if (!IsPlainName(name)) return std::nullopt;
    return base / fs::path(std::string(name));
}

std::optional<fs::path> Files::SafeJoinRelative(const fs::path& base, std::string_view relative) {
    if (relative.empty()) return std::nullopt;
    fs::path out = base;
    size_t start = 0;
    while (true) {
        size_t slash = relative.find('/', start);
        std::string_view part = relative.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading, doubled or trailing slash produces an empty part and fails here, as does
        // `..`. So "a/b" gives base/a/b, while "/a", "a//b" and "a/" give nullopt.
        if (!IsPlainName(part)) return std::nullopt;
        out /= fs::path(std::string(part));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

}  // namespace pellix::engine
