/*
 * Keeps events and small key/value settings in two SQLite tables, reached through one connection.
 * Open has to succeed first; while db_ is null the other methods do nothing and return empty, zero
 * or false. Events enter through Enqueue and are read in seq order by Peek, which leaves them in
 * place. They leave through Remove, CountAttempt or Trim, the first two taking the seq values that
 * Peek returned.
 */
#include "services/EventQueue.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

namespace Nimbrel {

namespace {
// Owns one prepared statement and finalizes it on leaving scope. If preparing fails, s is null,
// the bool test is false and finalizing null does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    void Text(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Int(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    std::string Column(int i) const {
        // The text is fetched before its byte count, so the count refers to the UTF-8 form. A NULL
        // column becomes an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return p ? std::string(p, sqlite3_column_bytes(s, i)) : std::string();
    }
};
}  // namespace

std::string NewUuid() {
    static thread_local std::mt19937_64 rng{std::random_device{}() ^
                                            (uint64_t(std::random_device{}()) << 32)};
    uint64_t a = rng(), b = rng();
    // Bits 12 to 15 become 4, the version digit that opens the third group. In b the top two bits
    // become binary 10, so the fourth group opens with 8, 9, a or b; a random f there turns into
    // b.
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32),
                  unsigned((a >> 16) & 0xFFFF), unsigned(a & 0xFFFF), unsigned(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

EventQueue::~EventQueue() {
    Close();
}

void EventQueue::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool EventQueue::Exec(const char* sql) const {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// AUTOINCREMENT keeps the seq of a deleted row from being used again, so a batch still being sent
// cannot name a newer event by mistake. The closing count reads the events table, so Open reports
// success only after a real read.
bool EventQueue::Setup() {
    sqlite3_busy_timeout(db_, 200);
    // WAL with NORMAL sync: a commit is one append to the log, cheap enough for the main thread,
    // and a killed process loses nothing that was committed.
    return Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") &&
           Exec(
               "CREATE TABLE IF NOT EXISTS events("
               " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
               " sink TEXT NOT NULL,"
               " event_id TEXT NOT NULL UNIQUE,"
               " payload TEXT NOT NULL,"
               " created_ms INTEGER NOT NULL,"
               " attempts INTEGER NOT NULL DEFAULT 0)") &&
           Exec("CREATE INDEX IF NOT EXISTS events_by_sink ON events(sink, seq)") &&
           Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)") &&
           Exec("SELECT count(*) FROM events");
}

bool EventQueue::Open(const std::string& path) {
    Close();
    for (int round = 0; round < 2; ++round) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK &&
            Setup())
            return true;
        const bool exists = std::filesystem::exists(path);
        // A failed open can still leave a handle that needs closing, and the file should not be
        // held open while it is renamed.
        Close();
        if (round > 0 || !exists) break;
        std::error_code ec;
        std::filesystem::rename(path, path + ".unreadable", ec);
        // The old log and shared-memory files belong to the database just moved away and must not
        // be paired with the new one.
        std::filesystem::remove(path + "-wal", ec);
        std::filesystem::remove(path + "-shm", ec);
        std::cerr << "Nimbrel: the analytics queue could not be read; kept aside as " << path
                  << ".unreadable\n";
    }
    std::cerr << "Nimbrel: no analytics queue; events are not kept\n";
    return false;
}

// A repeated event_id is ignored, so the first row stays and the result is still true.
bool EventQueue::Enqueue(std::string_view sink, std::string_view eventId, std::string_view payload,
                         int64_t createdMs) {
    if (!db_) return false;
    Stmt st(db_,
            "INSERT OR IGNORE INTO events(sink, event_id, payload, created_ms) "
            "VALUES(?1, ?2, ?3, ?4)");
    if (!st) return false;
    st.Text(1, sink);
    st.Text(2, eventId);
    st.Text(3, payload);
    st.Int(4, createdMs);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

std::vector<QueuedEvent> EventQueue::Peek(std::string_view sink, size_t limit) const {
    std::vector<QueuedEvent> out;
    if (!db_) return out;
    Stmt st(db_,
            "SELECT seq, event_id, payload, created_ms, attempts FROM events "
            "WHERE sink = ?1 ORDER BY seq LIMIT ?2");
    if (!st) return out;
    st.Text(1, sink);
    st.Int(2, static_cast<int64_t>(limit));
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        QueuedEvent e;
        e.seq = sqlite3_column_int64(st.s, 0);
        e.sink = std::string(sink);
        e.eventId = st.Column(1);
        e.payload = st.Column(2);
        e.createdMs = sqlite3_column_int64(st.s, 3);
        e.attempts = sqlite3_column_int(st.s, 4);
        out.push_back(std::move(e));
    }
    return out;
}

bool EventQueue::Remove(const std::vector<int64_t>& seqs) {
    // With nothing to delete, the result only tells whether the queue is open.
    if (!db_ || seqs.empty()) return db_ != nullptr;
    // IMMEDIATE takes the write lock at once, so a locked database fails here, before any row is
    // touched.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    {
        Stmt st(db_, "DELETE FROM events WHERE seq = ?1");
        if (!st) {
            Exec("ROLLBACK");
            return false;
        }
        for (int64_t s : seqs) {
            // A statement that has been stepped must be reset before it accepts a new binding.
            sqlite3_reset(st.s);
            st.Int(1, s);
            if (sqlite3_step(st.s) != SQLITE_DONE) {
                sqlite3_reset(st.s);
                Exec("ROLLBACK");
                return false;
            }
        }
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, so it is
    // rolled back.
    return Exec("COMMIT") || (Exec("ROLLBACK"), false);
}

void EventQueue::CountAttempt(const std::vector<int64_t>& seqs, int maxAttempts) {
    if (!db_ || seqs.empty() || !Exec("BEGIN IMMEDIATE")) return;
    {
        Stmt up(db_, "UPDATE events SET attempts = attempts + 1 WHERE seq = ?1");
        Stmt del(db_, "DELETE FROM events WHERE seq = ?1 AND attempts >= ?2");
        if (up && del) {
            for (int64_t s : seqs) {
                sqlite3_reset(up.s);
                up.Int(1, s);
                sqlite3_step(up.s);
                // The delete must follow the update because it tests the raised count: with
                // maxAttempts 8, an event at 7 goes to 8 and is deleted in the same transaction.
                sqlite3_reset(del.s);
                del.Int(1, s);
                del.Int(2, maxAttempts);
                sqlite3_step(del.s);
            }
        }
    }
    if (!Exec("COMMIT")) Exec("ROLLBACK");
}

size_t EventQueue::Count(std::string_view sink) const {
    if (!db_) return 0;
    Stmt st(db_, sink.empty() ? "SELECT count(*) FROM events"
                              : "SELECT count(*) FROM events WHERE sink = ?1");
    if (!st) return 0;
    // The query for all sinks has no parameter, so there is nothing to bind.
    if (!sink.empty()) st.Text(1, sink);
    return sqlite3_step(st.s) == SQLITE_ROW ? size_t(sqlite3_column_int64(st.s, 0)) : 0;
}

void EventQueue::Trim(int64_t nowMs, int64_t maxAgeMs, size_t maxEvents) {
    if (!db_) return;
    {
        Stmt st(db_, "DELETE FROM events WHERE created_ms < ?1");
        if (st) {
            // With nowMs 1,000,000 and maxAgeMs 600,000, events created before 400,000 go and one
            // at exactly 400,000 stays.
            st.Int(1, nowMs - maxAgeMs);
            sqlite3_step(st.s);
        }
    }
    // The subquery lists the newest first and skips maxEvents of them; LIMIT -1 means no limit.
    // With seqs 1 to 5 and maxEvents 3, it skips 5, 4 and 3, and deletes 2 and 1. The cap covers
    // all sinks together.
    Stmt st(db_,
            "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq DESC "
            "LIMIT -1 OFFSET ?1)");
    if (st) {
        st.Int(1, static_cast<int64_t>(maxEvents));
        sqlite3_step(st.s);
    }
}

// An unknown key, a stored empty value and a closed queue all give an empty string.
std::string EventQueue::GetMeta(std::string_view key) const {
    if (!db_) return {};
    Stmt st(db_, "SELECT value FROM meta WHERE key = ?1");
    if (!st) return {};
    st.Text(1, key);
    return sqlite3_step(st.s) == SQLITE_ROW ? st.Column(0) : std::string();
}

bool EventQueue::SetMeta(std::string_view key, std::string_view value) {
    if (!db_) return false;
    Stmt st(db_,
            "INSERT INTO meta(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!st) return false;
    st.Text(1, key);
    st.Text(2, value);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

}  // namespace Nimbrel
