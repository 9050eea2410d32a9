/*
 * Stores numbered level records as files, keeps a JSON list of them, and answers reads through a
 * bounded memory cache. Open rebuilds the in-memory list from the files present and has to run
 * before Save, because Save picks new numbers from that map and rewrites the whole list from it. A
 * save replaces the record first and the list second, and each successful write also refreshes the
 * cached copy. Open and Save hold mutex_ throughout, while the cache has its own reader-writer
 * lock, so a cached read does not wait for a save's disk work.
 */
#include "server/LevelStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "editor/LevelIds.h"
#include "editor/OutsideJson.h"

namespace pellix::server {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".tmp-";

// write() may take only part of the data, so the loop goes on from the bytes already done. An
// interrupted call is retried; on other errors errno is left for the caller's message.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the file's own fsync does not make the new name
// survive a power cut. Failures are not reported: by now the new file is already in place.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A level file name as the store writes it: exactly five digits and ".json".
std::optional<int> StoredLevel(const std::string& name) {
    // "00012.json" is ten characters with ".json" from index 5. "12.json" and "_levels.json"
    // already fail on the length.
    if (name.size() != 10 || name.compare(5, 5, ".json") != 0) return std::nullopt;
    for (int i = 0; i < 5; ++i)
        if (name[static_cast<size_t>(i)] < '0' || name[static_cast<size_t>(i)] > '9')
            return std::nullopt;
    return PellixEditor::LevelNumberOfName(name);
}

}  // namespace

std::string UtcText(long long unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // gmtime_r fills the caller's struct instead of a static one shared between threads.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

bool WriteFileAtomic(const fs::path& path, const std::string& contents, std::string* error) {
    const fs::path folder = path.parent_path();
    // For "00012.json" this gives ".tmp-00012.json.XXXXXX". mkostemp overwrites the six X in
    // place, so the string must be writable, and Open() recognises leftovers by the prefix.
    std::string temp =
        (folder / (std::string(kTempPrefix) + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return false;
    }
    // mkostemp creates the file with mode 0600, hence the fchmod. The fsync must come before the
    // rename, or a crash could leave the final name pointing at incomplete contents.
    bool ok = WriteAll(fd, contents) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // Saved at once, because close and unlink below may overwrite errno.
    int err = errno;
    // close can still report a failed write. Its error counts only if nothing failed earlier, so
    // the message names the first cause.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        if (error) *error = "cannot write " + path.filename().string() + ": " + std::strerror(err);
        return false;
    }
    SyncFolder(folder);
    return true;
}

LevelStore::LevelStore(fs::path root) : levels_(std::move(root) / "games" / "pellix" / "levels") {}

std::string LevelStore::FileName(int level) {
    return PellixEditor::LevelIntToString(level) + ".json";
}

bool LevelStore::Open(std::string* error) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(levels_, ec);
    if (ec) {
        if (error) *error = "cannot create " + levels_.string() + ": " + ec.message();
        return false;
    }
    // The times the list already holds survive a restart; a file the list does not know (its
    // upload was cut off between the two renames) gets its file time.
    std::map<int, Times> known;
    // A missing or unparsable list just leaves `known` empty; the files themselves decide which
    // levels exist.
    if (std::ifstream in(levels_ / kListName); in) {
        std::stringstream text;
        text << in.rdbuf();
        const auto list = PellixEditor::ParseOutsideJson(text.str());
        if (list.is_array()) {
            for (const auto& e : list) {
                // A malformed entry is skipped alone, so it does not cost the other levels their
                // times.
                if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
                const auto level = StoredLevel(e["id"].get<std::string>());
                if (!level) continue;
                Times t;
                if (e.contains("created") && e["created"].is_string()) t.created = e["created"];
                if (e.contains("updated") && e["updated"].is_string()) t.updated = e["updated"];
                known[*level] = t;
            }
        }
    }
    // Only levels with a file get back in, so a list entry whose file is gone disappears here.
    list_.clear();
    for (const auto& entry : fs::directory_iterator(levels_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kTempPrefix, 0) == 0) {
            fs::remove(entry.path(), ec);  // a write a crash cut off
            continue;
        }
        const auto level = StoredLevel(name);
        if (!level || !entry.is_regular_file()) continue;
        auto it = known.find(*level);
        if (it != known.end()) {
            list_[*level] = it->second;
        } else {
            struct stat st {};
            const long long when =
                ::stat(entry.path().c_str(), &st) == 0 ? st.st_mtime : NowSeconds();
            list_[*level] = {UtcText(when), UtcText(when)};
        }
    }
    return WriteList(error);
}

std::shared_ptr<const std::string> LevelStore::Read(const std::string& name) {
    {
        std::shared_lock lock(cacheMutex_);
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
    }
    std::ifstream in(levels_ / name, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    // Callers share ownership, so the bytes they hold stay valid when Keep later replaces the
    // entry.
    auto bytes = std::make_shared<const std::string>(text.str());
    std::unique_lock lock(cacheMutex_);
    // A write may have come in between: its copy wins.
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    // Nothing is evicted: once the budget is used up, a new file is returned but not kept, and its
    // next read goes to the disk again.
    if (cacheBytes_ + bytes->size() <= kCacheBytes) {
        cacheBytes_ += bytes->size();
        cache_.emplace(name, bytes);
    }
    return bytes;
}

// The old copy goes first, even if the new one then does not fit; otherwise later reads would keep
// getting the replaced contents. Its size is given back before the budget check, so only the new
// size counts.
void LevelStore::Keep(const std::string& name, std::string contents) {
    auto bytes = std::make_shared<const std::string>(std::move(contents));
    std::unique_lock lock(cacheMutex_);
    auto it = cache_.find(name);
    if (it != cache_.end()) {
        cacheBytes_ -= it->second->size();
        cache_.erase(it);
    }
    if (cacheBytes_ + bytes->size() <= kCacheBytes) {
        cacheBytes_ += bytes->size();
        cache_.emplace(name, std::move(bytes));
    }
}

bool LevelStore::WriteList(std::string* error) {
    // ordered_json keeps the fields in the order they are set, and the map yields levels in
    // ascending order, so equal data gives equal text.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [level, t] : list_) {
        nlohmann::ordered_json e;
        e["id"] = FileName(level);
        e["created"] = t.created;
        e["updated"] = t.updated;
        list.push_back(std::move(e));
    }
    std::string text = list.dump();
    if (!WriteFileAtomic(levels_ / kListName, text, error)) return false;
    Keep(kListName, std::move(text));
    return true;
}

SaveResult LevelStore::Save(int level, const std::string& json) {
    std::lock_guard lock(mutex_);
    SaveResult r;
    // One past the highest number, so gaps stay empty: with levels 3 and 7 the next is 8. After
    // 99999 this gives 100000, which the range check refuses.
    if (level == 0) level = list_.empty() ? 1 : list_.rbegin()->first + 1;
    if (level < 1 || level > kMaxLevel) {
        r.error = "no free level number";
        return r;
    }
    // Record before list: a stop in between leaves a file that Open() can add, whereas the other
    // order would list a level that has no file.
    if (!WriteFileAtomic(levels_ / FileName(level), json, &r.error)) return r;
    Keep(FileName(level), json);
    const std::string now = UtcText(NowSeconds());
    Times before;
    // Has to be asked before list_[level] below, which creates a missing entry.
    const bool existed = list_.count(level) != 0;
    if (existed) before = list_[level];
    Times& t = list_[level];
    // Overwriting a level keeps its creation time; only a new entry, or one whose time was missing
    // from the list, gets the current one.
    if (t.created.empty()) t.created = now;
    t.updated = now;
    if (!WriteList(&r.error)) {
        // The file is in place but the list is not: keep memory as the disk has it; Open()
        // mends the list at the next start.
        if (existed)
            list_[level] = before;
        else
            list_.erase(level);
        return r;
    }
    r.ok = true;
    r.level = level;
    return r;
}

}  // namespace pellix::server
