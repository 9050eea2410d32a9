#pragma once
// The key-value preference store: strings and 32-bit integers under text keys. The game keeps its
// player record, flags and small records here. Every write is one atomic step: after a crash the
// store holds either the old or the new value of a key, never a torn one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::engine {

struct PreferenceEntry {
    std::string key;
    bool isInt = false;  // true: intValue holds the value; false: stringValue does
    int32_t intValue = 0;
    std::string stringValue;
};

// One change of a multi-key write (PreferenceStore::Apply).
struct PreferenceChange {
    enum class Kind { String, Int, Delete };
    std::string key;
    Kind kind = Kind::String;
    int32_t intValue = 0;     // Kind::Int
    std::string stringValue;  // Kind::String

    static PreferenceChange String(std::string_view key, std::string_view value) {
        return {std::string(key), Kind::String, 0, std::string(value)};
    }
    static PreferenceChange Int(std::string_view key, int32_t value) {
        return {std::string(key), Kind::Int, value, {}};
    }
    static PreferenceChange Delete(std::string_view key) {
        return {std::string(key), Kind::Delete, 0, {}};
    }
};

// The entry a non-delete change stores.
inline PreferenceEntry EntryOf(const PreferenceChange& c) {
    PreferenceEntry e;
    e.key = c.key;
    e.isInt = c.kind == PreferenceChange::Kind::Int;
    e.intValue = c.intValue;
    e.stringValue = c.stringValue;
    return e;
}

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // A key stored with the other type reads as the default, as a missing key does.
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = {}) const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    // False when the value could not be stored; the previous value is then still in place.
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool SetInt(std::string_view key, int32_t value) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    // Every change or none, in one step: after a crash the store holds all the old values or all
    // the new ones. What must happen exactly once (a grant and the counts that record it) is
    // written this way. Later changes of the same key win. False when refused; nothing changed.
    virtual bool Apply(const std::vector<PreferenceChange>& changes) = 0;
    // Every key with its value, ordered by key (for --dump-prefs and support).
    virtual std::vector<PreferenceEntry> Entries() const = 0;
};

// Copies the value under `key` (string or integer, as stored) to `asideKey`, or, when a copy is
// already kept there, to asideKey + "_" + stamp (then "_2", "_3", ... in the same second): a kept
// copy is never overwritten. The key written, or the empty text when the store refused.
std::string KeepAside(PreferenceStore& store, std::string_view key, std::string_view asideKey,
                      int64_t stamp);

// The process-wide store the game reads and writes (the SQLite store in the data folder in the
// game, an in-memory one in tests). Install() replaces it; Get() installs an in-memory store when
// none has been installed yet, so code under test never finds it missing.
class Preferences {
public:
    static void Install(std::unique_ptr<PreferenceStore> store);
    static PreferenceStore& Get();
    static void Reset();
    // Hands the installed store to the caller (nothing is installed afterwards).
    static std::unique_ptr<PreferenceStore> Release();
};

}  // namespace pellix::engine
