/*
 * Answers reads of packaged files by name through one process-wide reader, a FolderAssetReader
 * until another is installed. Read, List and Exists check the name, fetch the reader under a mutex
 * and use it after the lock is released, so a slow read does not hold up other threads here. The
 * folder reader turns the first part of a name into candidate paths and takes the first one that
 * exists on disk.
 */
#include "engine/resources/Assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {
namespace {

namespace fs = std::filesystem;

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AssetReader> reader;
};

Installed& TheInstalled() {
    static Installed installed;
    return installed;
}

// Hands out a shared_ptr copy, so a reader replaced in the middle of a call lives until that call
// ends. A null reader is filled in here, which is how SetReader(nullptr) brings the desktop
// folders back.
std::shared_ptr<AssetReader> Current() {
    Installed& i = TheInstalled();
    std::lock_guard<std::mutex> lock(i.mutex);
    if (!i.reader) i.reader = std::make_shared<FolderAssetReader>();
    return i.reader;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The folders on disk that may hold a package name, in the order they are searched.
std::vector<std::string> Candidates(std::string_view name) {
    std::vector<std::string> out;
    // "data/levels/a.json" leaves "levels/a.json". Without a '/', npos + 1 wraps to 0 and the
    // whole name is kept, but then no prefix below matches and the list stays empty.
    const std::string rest(name.substr(name.find('/') + 1));
    if (StartsWith(name, "data/")) {
        out.push_back(ResourceLocator::ResourceRoot() + "/data/" + rest);
    } else if (StartsWith(name, "art/")) {
        out.push_back(ResourceLocator::GeneratedRoot() + "/art/" + rest);
        out.push_back(ResourceLocator::ResourceRoot() + "/art/" + rest);
        out.push_back(ResourceLocator::ResourceRoot() + "/assets/art/" + rest);
    } else if (StartsWith(name, "animals/")) {
        // The packaged animal (the Elephant): the art pipeline's built rig and layers.
        out.push_back(ResourceLocator::GeneratedRoot() + "/animals/" + rest);
    } else if (StartsWith(name, "sound/")) {
        out.push_back(ResourceLocator::GeneratedRoot() + "/sound/" + rest);
        out.push_back(ResourceLocator::ResourceRoot() + "/sound/" + rest);
    } else if (StartsWith(name, "fonts/")) {
        out.push_back(ResourceLocator::ResourceRoot() + "/assets/fonts/" + rest);
        // A desktop without the game's own fonts still has the system's copies of the same ones.
        for (const char* d :
             {"/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/quicksand",
              "/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/dejavu",
              "/usr/share/fonts/truetype"}) {
            out.push_back(std::string(d) + "/" + rest);
        }
    }
    return out;
}

std::optional<std::string> ReadFile(const std::string& path) {
    // With an error_code, a file system error counts as "no such file" instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file sets failbit on `bytes`, not badbit on `in`, so it is returned as an empty
    // string and not as nullopt.
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

}  // namespace

std::string FolderAssetReader::Locate(std::string_view name) {
    // Checked here as well because Locate is public and can be called without going through
    // Assets.
    if (!ResourceLocator::IsValidName(name)) return {};
    std::error_code ec;
    for (const std::string& path : Candidates(name))
        if (fs::is_regular_file(path, ec)) return path;
    return {};
}

std::optional<std::string> FolderAssetReader::Read(std::string_view name) {
    const std::string path = Locate(name);
    if (path.empty()) return std::nullopt;
    return ReadFile(path);
}

std::vector<std::string> FolderAssetReader::List(std::string_view folder) {
    std::vector<std::string> names;
    if (!ResourceLocator::IsValidName(folder)) return names;
    // A folder's files are those of its first folder on disk: two copies are never mixed.
    for (const std::string& dir : Candidates(std::string(folder) + "/x")) {
        const fs::path path = fs::path(dir).parent_path();
        std::error_code ec;
        if (!fs::is_directory(path, ec)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
            std::error_code fileEc;
            if (entry.is_regular_file(fileEc)) names.push_back(entry.path().filename().string());
        }
        // Even an empty first folder ends the search. Locate goes on to the next folder for each
        // file, so Read can find a file that List does not name.
        break;
    }
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> Assets::Read(std::string_view name) {
    if (!ResourceLocator::IsValidName(name)) return std::nullopt;
    return Current()->Read(name);
}

std::vector<std::string> Assets::List(std::string_view folder) {
    if (!ResourceLocator::IsValidName(folder)) return {};
    return Current()->List(folder);
}

bool Assets::Exists(std::string_view name) {
    return ResourceLocator::IsValidName(name) && Current()->Exists(name);
}

void Assets::SetReader(std::shared_ptr<AssetReader> reader) {
    Installed& i = TheInstalled();
    std::lock_guard<std::mutex> lock(i.mutex);
    i.reader = std::move(reader);
}

AssetReader& Assets::Reader() {
    return *Current();
}

}  // namespace pellix::engine
