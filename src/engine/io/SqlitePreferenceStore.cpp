/*
 * Keeps preferences in one SQLite table and mirrors them in the map rows_. Open builds a store and
 * has OpenFile connect, check the database, prepare the write statements and load the rows; a
 * broken file can be moved aside and the opening tried once more. After that, reads are answered
 * from rows_ alone. Writes go to the database first and reach rows_ only when it has accepted
 * them, so a refused write leaves both as they were. The prepared statements are shared by the
 * write methods, which reset them and clear their bindings after each use.
 */
#include "engine/io/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <system_error>

#include "engine/io/MemoryPreferenceStore.h"

namespace pellix::engine {
namespace fs = std::filesystem;

namespace {

// These numbers are stored in the kind column of existing databases, so changing them would make
// old rows read as the wrong type or be skipped.
constexpr int kKindString = 0;
constexpr int kKindInt = 1;

// Finalizes the statement on every way out of a scope, early error returns included. Finalizing a
// null statement does nothing, so a failed prepare needs no special case.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string Message(sqlite3* db, int rc) {
    // SQLite leaves the handle null when it cannot even allocate a connection; then only the
    // generic text for the code is available.
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

bool IsBrokenCode(int rc) {
    // The low byte of an extended result code is its primary code. For example 267, an extended
    // form of SQLITE_CORRUPT, gives 267 & 0xff = 11, which is SQLITE_CORRUPT itself.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a statement that needs no parameters and returns the first column of its first row (or the
// empty text when it gives no row).
int QueryText(sqlite3* db, const char* sql, std::string* firstValue) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) {
        if (firstValue) {
            // The text belongs to the statement and is valid only until the next step, so it is
            // copied before the loop below goes on. SQL NULL gives a null pointer and is returned
            // as the empty text.
            const unsigned char* text = sqlite3_column_text(s.stmt, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        // Stepping to the end lets the statement finish its work and brings out an error that
        // comes after the first row.
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        }
    }
    // A finished statement reports SQLITE_DONE; turning that into SQLITE_OK gives callers one
    // success code to compare with.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// A name beside `file` that no file uses yet: "<file>.broken-<UTC time>[-n]".
fs::path BrokenName(const fs::path& file) {
    const std::string stem = file.string() + ".broken-" + UtcStamp();
    fs::path candidate = stem;
    std::error_code ec;
    // The "-wal" name is tested as well because the log is moved along with the database and must
    // not land on an older one. When the plain stamped name is taken, the next ones end in "-2",
    // "-3" and so on.
    for (int n = 2; fs::exists(candidate, ec) || fs::exists(candidate.string() + "-wal", ec); ++n) {
        candidate = stem + "-" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

// The statements are finalized before the connection they belong to is closed. This also runs for
// a store whose opening stopped halfway, where some of the three pointers may be null; SQLite
// ignores those.
SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_close_v2(db_);
}

// Takes the store from a bare path to loaded rows. Broken means that the file's content is
// unusable, which lets Open move it aside; Failed covers the other errors, after which the file
// stays where it is. Whatever was opened by then is left to the destructor.
SqlitePreferenceStore::Setup SqlitePreferenceStore::OpenFile(const Options& options,
                                                             std::string& error) {
    const fs::path& file = path_;
    // A reference to the member, so a handle that sqlite3_open_v2 creates even though it fails is
    // still closed by the destructor.
    sqlite3*& db = db_;
    auto fail = [&](int rc, const std::string& what) {
        error = what + ": " + Message(db, rc);
        return IsBrokenCode(rc) ? Setup::Broken : Setup::Failed;
    };
    int flags =
        options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open " + file.string());
    sqlite3_extended_result_codes(db, 1);
    // Set before the first statement runs, so the setup below also waits for another process's
    // lock instead of failing at once.
    sqlite3_busy_timeout(db, options.busyTimeoutMs);

    if (!options.readOnly) {
        // WAL: a write appends to the log and commits with one sync; readers in other processes
        // see the last committed state and never block the writer. FULL syncs on every commit, so
        // a committed write survives a power cut too, not just a crash of the game.
        std::string mode;
        rc = QueryText(db, "PRAGMA journal_mode=WAL", &mode);
        if (rc != SQLITE_OK) return fail(rc, "cannot set up " + file.string());
        rc = QueryText(db, "PRAGMA synchronous=FULL", nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot set up " + file.string());
    }
    std::string check;
    // Damage found by quick_check comes back as rows of text with a successful result code, so the
    // code and the text are checked separately. A sound database gives the single row "ok".
    rc = QueryText(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return fail(rc, "cannot check " + file.string());
    if (check != "ok") {
        error = file.string() + " is damaged: " + check;
        return Setup::Broken;
    }
    // The table must exist before statements on it can be prepared. A read-only store skips this
    // whole block and has no write statements, which is why Write, DeleteKey and Apply test
    // readOnly_ before anything else.
    if (!options.readOnly) {
        rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS prefs ("
                          "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot create the table in " + file.string());
        // The upsert replaces the kind together with the value, so a key can change between string
        // and integer. Preparing it once and marking it persistent suits a statement kept for the
        // life of the store.
        rc = sqlite3_prepare_v3(
            db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1,
            SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot prepare writes in " + file.string());
        rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1,
                                SQLITE_PREPARE_PERSISTENT, &delete_, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot prepare deletes in " + file.string());
    }

    Statement select;
    rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select.stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot read " + file.string());
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        sqlite3_stmt* s = select.stmt;
        // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so one made elsewhere may
        // lack the NOT NULL rule on its keys.
        if (sqlite3_column_type(s, 0) == SQLITE_NULL) continue;
        PreferenceEntry entry;
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The byte count is asked for after the text, since fetching the text may convert the
        // value and change its length. Using the count instead of a terminator keeps zero bytes
        // inside a key.
        entry.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        int kind = sqlite3_column_int(s, 1);
        if (kind == kKindInt) {
            // Rows written by something else than this store may hold other values; they read
            // as missing rather than as a wrong number.
            if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) continue;
            sqlite3_int64 value = sqlite3_column_int64(s, 2);
            // The column can hold 64-bit integers. 2147483648, one more than INT32_MAX, would not
            // survive the cast below, so its row is skipped.
            if (value < INT32_MIN || value > INT32_MAX) continue;
            entry.isInt = true;
            entry.intValue = static_cast<int32_t>(value);
        } else if (kind == kKindString) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            entry.stringValue.assign(text ? text : "",
                                     static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        } else {
            continue;
        }
        std::string mapKey = entry.key;
        rows_.insert_or_assign(std::move(mapKey), std::move(entry));
    }
    // The loop also ends when a step fails. Without this check, a partly read table would pass as
    // complete and its unread keys as missing.
    if (rc != SQLITE_DONE) return fail(rc, "cannot read " + file.string());
    return Setup::Ok;
}

// On success the result holds a store, and also a notice if a broken file was moved aside first.
// On failure the store is null and error says why; a notice may still be present when the move
// worked but the fresh database could not be opened.
SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Open(const fs::path& file,
                                                              const Options& options) {
    OpenResult result;
    std::error_code ec;
    if (options.readOnly && !fs::exists(file, ec)) {
        result.error = "no preferences database at " + file.string();
        return result;
    }

    // Each call works on a new object. When OpenFile does not succeed, that object is destroyed on
    // return, which closes its connection before the file is renamed below.
    auto attempt = [&](std::string& error) {
        std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
        store->path_ = file;
        store->readOnly_ = options.readOnly;
        Setup setup = store->OpenFile(options, error);
        if (setup == Setup::Ok) result.store = std::move(store);
        return setup;
    };

    std::string error;
    Setup setup = attempt(error);
    if (setup == Setup::Ok) return result;
    // Only Broken leads to a move. A file that is locked or cannot be opened for lack of
    // permission may hold good data, so it is reported and left in place.
    if (setup == Setup::Failed || options.readOnly || !options.moveAsideIfBroken) {
        result.error = error;
        return result;
    }

    // The file is not a usable database. Keep it (someone may recover the player's progress from
    // it) under a new name, with its log, and start a fresh database in its place.
    fs::path aside = BrokenName(file);
    // The database is renamed before its side files, so if this step fails they are all still
    // together under the old name.
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        result.error = error + "; moving it aside failed: " +
                       std::error_code(errno, std::generic_category()).message();
        return result;
    }
    // SQLite finds the log and its index by the database's name, so they take the new name too.
    // Left behind, they would sit beside the fresh database as if they were its own.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path part = file.string() + suffix;
        if (fs::exists(part, ec)) ::rename(part.c_str(), (aside.string() + suffix).c_str());
    }
    result.notice = error + "; moved it to " + aside.string() + " and started a new one";
    std::string secondError;
    if (attempt(secondError) != Setup::Ok) {
        result.error = "cannot create a new preferences database: " + secondError;
    }
    return result;
}

// Gives the caller a store in either case, so there is no null to handle. The notice is printed
// before the result is examined, because a file may have been moved aside even when no database
// could be opened.
std::unique_ptr<PreferenceStore> SqlitePreferenceStore::OpenOrFallBack(const fs::path& dataFolder,
                                                                       std::ostream& console) {
    OpenResult opened = Open(dataFolder / kFileName);
    if (!opened.notice.empty()) console << "pellix: preferences: " << opened.notice << '\n';
    if (opened.store) return std::move(opened.store);
    console << "pellix: preferences: " << opened.error
            << "; this session keeps preferences in memory only\n";
    return std::make_unique<MemoryPreferenceStore>();
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    // rows_ holds what was loaded at opening plus this store's own writes; a change made later by
    // another process is not seen.
    return rows_.find(key) != rows_.end();
}

std::string SqlitePreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    auto it = rows_.find(key);
    if (it == rows_.end() || it->second.isInt) return std::string(defaultValue);
    return it->second.stringValue;
}

int32_t SqlitePreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = rows_.find(key);
    if (it == rows_.end() || !it->second.isInt) return defaultValue;
    return it->second.intValue;
}

// Stores one entry for SetString and SetInt, in the database and then in rows_. It owns `entry`,
// which has to stay unchanged until the bindings are cleared.
bool SqlitePreferenceStore::Write(PreferenceEntry entry) {
    if (readOnly_) {
        lastError_ = "the preferences are open for reading only";
        return false;
    }
    sqlite3_stmt* s = upsert_;
    int rc =
        sqlite3_bind_text64(s, 1, entry.key.data(), entry.key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, entry.isInt ? kKindInt : kKindString);
    if (rc == SQLITE_OK) {
        rc = entry.isInt
                 ? sqlite3_bind_int(s, 3, entry.intValue)
                 : sqlite3_bind_text64(s, 3, entry.stringValue.data(), entry.stringValue.size(),
                                       SQLITE_STATIC, SQLITE_UTF8);
    }
    // One statement outside an explicit transaction commits on its own: the row is replaced
    // completely or not at all.
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    bool ok = rc == SQLITE_DONE;
    // The message is taken before the reset because sqlite3_errmsg describes the most recent call
    // on the connection.
    lastError_ = ok ? std::string() : Message(db_, rc);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (!ok) return false;
    // The key is copied out first so that the map's key argument does not refer to the entry being
    // moved in the same call.
    std::string mapKey = entry.key;
    rows_.insert_or_assign(std::move(mapKey), std::move(entry));
    return true;
}

bool SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    PreferenceEntry entry;
    entry.key = std::string(key);
    entry.stringValue = std::string(value);
    return Write(std::move(entry));
}

bool SqlitePreferenceStore::SetInt(std::string_view key, int32_t value) {
    PreferenceEntry entry;
    entry.key = std::string(key);
    entry.isInt = true;
    entry.intValue = value;
    return Write(std::move(entry));
}

bool SqlitePreferenceStore::DeleteKey(std::string_view key) {
    if (readOnly_) {
        lastError_ = "the preferences are open for reading only";
        return false;
    }
    int rc = sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    // Deleting a key that has no row also ends in SQLITE_DONE, so it counts as success.
    if (rc == SQLITE_OK) rc = sqlite3_step(delete_);
    bool ok = rc == SQLITE_DONE;
    lastError_ = ok ? std::string() : Message(db_, rc);
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
    if (!ok) return false;
    auto it = rows_.find(key);
    if (it != rows_.end()) rows_.erase(it);
    return true;
}

bool SqlitePreferenceStore::Apply(const std::vector<PreferenceChange>& changes) {
    if (readOnly_) {
        lastError_ = "the preferences are open for reading only";
        return false;
    }
    if (changes.empty()) return true;
    // IMMEDIATE takes the write lock at the start, so a competing writer is met here, before any
    // change has been made, and not partway through the batch.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        lastError_ = Message(db_, rc);
        return false;
    }
    // The statements run in list order, and the loop over rows_ further down uses the same order,
    // so the last change of a key wins in both places.
    for (const PreferenceChange& c : changes) {
        sqlite3_stmt* s = c.kind == PreferenceChange::Kind::Delete ? delete_ : upsert_;
        rc = sqlite3_bind_text64(s, 1, c.key.data(), c.key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK && c.kind != PreferenceChange::Kind::Delete) {
            const bool isInt = c.kind == PreferenceChange::Kind::Int;
            rc = sqlite3_bind_int(s, 2, isInt ? kKindInt : kKindString);
            if (rc == SQLITE_OK) {
                rc = isInt ? sqlite3_bind_int(s, 3, c.intValue)
                           : sqlite3_bind_text64(s, 3, c.stringValue.data(), c.stringValue.size(),
                                                 SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        // A successful step gives SQLITE_DONE. Mapping it to SQLITE_OK lets the break below and
        // the COMMIT test rely on one value.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        // A statement must be reset before it can be bound again, and the next change may need
        // this same one.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        lastError_ = Message(db_, rc);
        // A failed COMMIT may have rolled back already; a second rollback is then a no-op.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    lastError_.clear();
    // The rows change only once the transaction is on disk, so reads never run ahead of it.
    for (const PreferenceChange& c : changes) {
        if (c.kind == PreferenceChange::Kind::Delete) {
            auto it = rows_.find(c.key);
            if (it != rows_.end()) rows_.erase(it);
            continue;
        }
        rows_.insert_or_assign(c.key, EntryOf(c));
    }
    return true;
}

std::vector<PreferenceEntry> SqlitePreferenceStore::Entries() const {
    std::vector<PreferenceEntry> out;
    out.reserve(rows_.size());
    for (const auto& [key, entry] : rows_)
        out.push_back(entry);
    return out;
}

}  // namespace pellix::engine
