#pragma once
// The analytics events waiting to be sent, kept in their own SQLite database in the data folder
// ("analytics.db", apart from the preference store) so they survive a crash, a kill or an offline
// week. An event is written once when it happens and deleted only after its collector has accepted
// it. Every event carries an id of its own that goes with it to the collector: if the game dies
// after the collector accepted a batch but before the rows were deleted, the batch is sent again
// and the collector drops the ids it already has (at-least-once delivery with id dedup).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace Nimbrel {

struct QueuedEvent {
    int64_t seq = 0;        // insertion order
    std::string sink;       // "gameanalytics", "googleanalytics"
    std::string eventId;    // unique, sent with the event
    std::string payload;    // the sink's own encoding, ready to send
    int64_t createdMs = 0;  // UTC milliseconds when it happened
    int attempts = 0;       // rejected sends so far
};

class EventQueue {
public:
    EventQueue() = default;
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Opens or creates the database. A file that is not a readable database is moved aside
    // ("<path>.unreadable") and a new one started. False when no database can be used; the queue
    // then holds nothing and every call is a no-op.
    bool Open(const std::string& path);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();

    bool Enqueue(std::string_view sink, std::string_view eventId, std::string_view payload,
                 int64_t createdMs);
    // The oldest `limit` events of `sink`.
    std::vector<QueuedEvent> Peek(std::string_view sink, size_t limit) const;
    // Deletes the given events in one transaction.
    bool Remove(const std::vector<int64_t>& seqs);
    // Counts a rejected send on each event and deletes those that reached `maxAttempts`.
    void CountAttempt(const std::vector<int64_t>& seqs, int maxAttempts);
    size_t Count(std::string_view sink = {}) const;
    // Keeps the queue bounded: deletes events older than `maxAgeMs` before `nowMs`, then the
    // oldest ones beyond `maxEvents`.
    void Trim(int64_t nowMs, int64_t maxAgeMs, size_t maxEvents);

    // Small values of the analytics clients (install id, session number).
    std::string GetMeta(std::string_view key) const;
    bool SetMeta(std::string_view key, std::string_view value);

private:
    bool Exec(const char* sql) const;
    bool Setup();

    sqlite3* db_ = nullptr;
};

// A random 128-bit id in the usual 8-4-4-4-12 hex form (version 4).
std::string NewUuid();

}  // namespace Nimbrel
