#pragma once
// The app's private data folder: whole-file writes that survive a crash, existence tests, folder
// listings, text reads. Every call reports failure through its result and never throws.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::engine {

class Files {
public:
    // Writes `contents` as the whole file: to a temporary file beside it, flushed to disk, then
    // renamed over `path`. After a crash at any moment the file holds the old or the new
    // contents, never a mix. False (and `error` set) when the file could not be written; the old
    // file is then untouched.
    static bool WriteAllAtomic(const std::filesystem::path& path, std::string_view contents,
                               std::string* error = nullptr);

    static bool Exists(const std::filesystem::path& path);

    // Names (not paths) of the entries of `folder`, sorted. Empty when the folder is missing or
    // unreadable. Temporary files of unfinished atomic writes are not listed.
    static std::vector<std::string> List(const std::filesystem::path& folder);

    // The whole file as bytes; nullopt when it is missing or unreadable.
    static std::optional<std::string> ReadText(const std::filesystem::path& path);

    // Creates the folder and its missing parents. True when it exists afterwards.
    static bool MakeFolders(const std::filesystem::path& folder, std::string* error = nullptr);

    // True when `name` is a plain file name: not empty, not "." or "..", no '/', '\\' or NUL.
    // Names that come from outside (a server's file list, a level name) must pass this before
    // they become part of a path.
    static bool IsPlainName(std::string_view name);

    // base / name when `name` is a plain name (see IsPlainName), otherwise nullopt: an outside
    // name never reaches a path outside `base`.
    static std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& base,
                                                         std::string_view name);

    // base / a / b / ... for a relative path "a/b/..." whose every part is a plain name (no
    // absolute paths, no "..", no empty parts); otherwise nullopt.
    static std::optional<std::filesystem::path> SafeJoinRelative(const std::filesystem::path& base,
                                                                 std::string_view relative);
};

}  // namespace pellix::engine
