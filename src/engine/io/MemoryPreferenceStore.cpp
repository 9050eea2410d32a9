/*
 * Keeps preferences in one ordered map, entries_, so they last only as long as the object. Each
 * write stores or removes whole entries and adds one to writeCount, unless failWrites is set, in
 * which case it returns false before touching the map. Reads check the type flag of the entry they
 * find.
 */
#include "engine/io/MemoryPreferenceStore.h"

namespace pellix::engine {

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

std::string MemoryPreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    auto it = entries_.find(key);
    // An integer entry under this key gives the default too, not its number as text.
    if (it == entries_.end() || it->second.isInt) return std::string(defaultValue);
    return it->second.stringValue;
}

int32_t MemoryPreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.isInt) return defaultValue;
    return it->second.intValue;
}

bool MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (failWrites) return false;
    PreferenceEntry e;
    e.key = std::string(key);
    e.stringValue = std::string(value);
    // The whole entry is replaced, type included, so a key that held an integer reads as a string
    // from here on.
    entries_.insert_or_assign(std::string(key), std::move(e));
    ++writeCount;
    return true;
}

bool MemoryPreferenceStore::SetInt(std::string_view key, int32_t value) {
    if (failWrites) return false;
    PreferenceEntry e;
    e.key = std::string(key);
    e.isInt = true;
    e.intValue = value;
    entries_.insert_or_assign(std::string(key), std::move(e));
    ++writeCount;
    return true;
}

bool MemoryPreferenceStore::DeleteKey(std::string_view key) {
    if (failWrites) return false;
    auto it = entries_.find(key);
    // Deleting a key that is not there still succeeds and counts as a write.
    if (it != entries_.end()) entries_.erase(it);
    ++writeCount;
    return true;
}

bool MemoryPreferenceStore::Apply(const std::vector<PreferenceChange>& changes) {
    if (failWrites) return false;
    // Changes run in list order, so the last one for a key decides. The batch adds 1 to
    // writeCount, however many changes it holds.
    for (const PreferenceChange& c : changes) {
        if (c.kind == PreferenceChange::Kind::Delete) {
            auto it = entries_.find(c.key);
            if (it != entries_.end()) entries_.erase(it);
            continue;
        }
        entries_.insert_or_assign(c.key, EntryOf(c));
    }
    ++writeCount;
    return true;
}

std::vector<PreferenceEntry> MemoryPreferenceStore::Entries() const {
    std::vector<PreferenceEntry> out;
    out.reserve(entries_.size());
    for (const auto& [k, e] : entries_)
        out.push_back(e);
    return out;
}

}  // namespace pellix::engine
