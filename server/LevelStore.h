#pragma once
// The level tree the server writes and nginx (or a CDN) serves as it stands:
//   <root>/games/pellix/levels/_levels.json   the list: [{"id": "00012.json", "created",
//   "updated"}] <root>/games/pellix/levels/NNNNN.json     one level record each
// Every file is replaced atomically (temporary file, fsync, rename, fsync of the folder), and
// writes are serialised under one lock, which is also where new level numbers are handed out, so
// two uploads can never get the same number or lose each other's list entry. After a crash the
// list may lag one upload behind; Open() brings it back in line with the files present.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

namespace pellix::server {

struct SaveResult {
    bool ok = false;
    int level = 0;      // the number the record was stored under
    std::string error;  // why it was not (full tree, disk error)
};

class LevelStore {
public:
    static constexpr int kMaxLevel = 99999;  // ids are at most five digits
    static constexpr size_t kCacheBytes = 64u << 20;

    explicit LevelStore(std::filesystem::path root);

    // Creates the folders, removes temporary files a crash left, and rewrites the list from the
    // files present (keeping the times it already had). False with `error` when the tree cannot
    // be made or written.
    bool Open(std::string* error = nullptr);

    // Stores `json` as level `level`, or under the next free number when `level` is 0.
    SaveResult Save(int level, const std::string& json);

    std::filesystem::path LevelsFolder() const { return levels_; }

    // The bytes of a file of the tree ("_levels.json" or "NNNNN.json", checked by the caller),
    // from memory after the first read: this process is the tree's only writer, and each write
    // replaces the kept copy. Null when the file does not exist.
    std::shared_ptr<const std::string> Read(const std::string& name);
    static std::string FileName(int level);  // "00012.json"
    static constexpr const char* kListName = "_levels.json";

private:
    struct Times {
        std::string created;
        std::string updated;
    };
    bool WriteList(std::string* error);  // with mutex_ held

    void Keep(const std::string& name, std::string contents);

    std::filesystem::path levels_;
    std::mutex mutex_;
    std::shared_mutex cacheMutex_;
    std::map<std::string, std::shared_ptr<const std::string>> cache_;
    size_t cacheBytes_ = 0;  // kept below kCacheBytes; beyond it reads go to the disk
    std::map<int, Times> list_;
};

// Writes `contents` as the whole file at `path`, readable by everyone (the static server runs as
// another user), through a temporary file in the same folder: readers see the old file or the new
// one, never a part.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& contents,
                     std::string* error = nullptr);

// "2026-12-25 05:49:14" (UTC) for a Unix time.
std::string UtcText(long long unixSeconds);

}  // namespace pellix::server
