#pragma once
// The preference store of the game: one SQLite database file in the data folder, one row per key.
// The database runs in WAL mode with full syncing, so each write is a single transaction that
// either happened completely or not at all, also after a crash or power loss.
//
// Reads are served from a copy of every row loaded at open and changed only after a write has
// committed, so a read never fails and never disagrees with what is on disk. The game is the
// only writer; other processes (pellix --dump-prefs) may read at the same time.
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "engine/io/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pellix::engine {

class SqlitePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    struct Options {
        // Open an existing database for reading only: nothing is created, changed or moved, and
        // every write returns false. For tools that inspect a running game's store.
        bool readOnly = false;
        // How long a statement waits for another connection's lock before it fails.
        int busyTimeoutMs = 2000;
        // A file that is not a database, or a corrupt one, is renamed to
        // "<file>.broken-<UTC time>" and a fresh database is started in its place. When false the
        // open fails instead and the file is left as it is.
        bool moveAsideIfBroken = true;
    };

    struct OpenResult {
        std::unique_ptr<SqlitePreferenceStore> store;  // null when the open failed
        std::string error;   // why the store could not be opened (store is null)
        std::string notice;  // what was done to the files, e.g. a broken database moved aside
    };

    // Opens (creating when missing, unless read-only) the database file at `file`. Never throws.
    static OpenResult Open(const std::filesystem::path& file, const Options& options);
    static OpenResult Open(const std::filesystem::path& file) { return Open(file, Options{}); }

    // The game's start-up: the store in `dataFolder`/prefs.sqlite, or, when it cannot be opened,
    // an in-memory store. Whatever went wrong or was done to the files is written to `console`.
    static std::unique_ptr<PreferenceStore> OpenOrFallBack(const std::filesystem::path& dataFolder,
                                                           std::ostream& console);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool SetInt(std::string_view key, int32_t value) override;
    bool DeleteKey(std::string_view key) override;
    bool Apply(const std::vector<PreferenceChange>& changes) override;
    std::vector<PreferenceEntry> Entries() const override;

    const std::filesystem::path& path() const { return path_; }
    // The SQLite message of the last failed write (empty after a successful one).
    const std::string& lastError() const { return lastError_; }

private:
    // Outcome of opening one file: Broken means it is not a database or is corrupt (and nothing
    // in it was changed).
    enum class Setup { Ok, Broken, Failed };

    SqlitePreferenceStore() = default;
    // Opens path_, sets it up for crash-safe writes, prepares the statements, loads every row.
    Setup OpenFile(const Options& options, std::string& error);
    bool Write(PreferenceEntry entry);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool readOnly_ = false;
    std::string lastError_;
    // Every row as committed, by key (byte order, the same order SQLite's key index uses).
    std::map<std::string, PreferenceEntry, std::less<>> rows_;
};

}  // namespace pellix::engine
