/*
 * Splits preferences between two stores by key: those listed in lastingKeys_ go to lasting_, the
 * others to the in-memory session_. The single-key methods pass through For, which picks the
 * store, while Apply and Entries deal with both stores themselves. The key list is set at
 * construction, so a key stays with one store.
 */
#include "engine/io/OverlayPreferenceStore.h"

#include <algorithm>

namespace pellix::engine {

// A null `lasting` is replaced by an in-memory store, so the other methods dereference lasting_
// without a check.
OverlayPreferenceStore::OverlayPreferenceStore(std::unique_ptr<PreferenceStore> lasting,
                                               std::vector<std::string> lastingKeys)
    : lasting_(lasting ? std::move(lasting) : std::make_unique<MemoryPreferenceStore>()),
      lastingKeys_(std::move(lastingKeys)) {}

bool OverlayPreferenceStore::Lasting(std::string_view key) const {
    return std::find(lastingKeys_.begin(), lastingKeys_.end(), key) != lastingKeys_.end();
}

PreferenceStore& OverlayPreferenceStore::For(std::string_view key) const {
    if (Lasting(key)) return *lasting_;
    // session_ is mutable so that this const method can hand it out for writing as well as
    // reading.
    return session_;
}

bool OverlayPreferenceStore::HasKey(std::string_view key) const {
    return For(key).HasKey(key);
}

std::string OverlayPreferenceStore::GetString(std::string_view key,
                                              std::string_view defaultValue) const {
    return For(key).GetString(key, defaultValue);
}

int32_t OverlayPreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    return For(key).GetInt(key, defaultValue);
}

bool OverlayPreferenceStore::SetString(std::string_view key, std::string_view value) {
    return For(key).SetString(key, value);
}

bool OverlayPreferenceStore::SetInt(std::string_view key, int32_t value) {
    return For(key).SetInt(key, value);
}

bool OverlayPreferenceStore::DeleteKey(std::string_view key) {
    return For(key).DeleteKey(key);
}

bool OverlayPreferenceStore::Apply(const std::vector<PreferenceChange>& changes) {
    std::vector<PreferenceChange> lasting, session;
    // Both parts keep the order of `changes`, and the changes of one key land in the same part, so
    // the later ones still win.
    for (const PreferenceChange& c : changes)
        (Lasting(c.key) ? lasting : session).push_back(c);
    if (!lasting.empty() && !lasting_->Apply(lasting)) return false;
    return session.empty() || session_.Apply(session);
}

std::vector<PreferenceEntry> OverlayPreferenceStore::Entries() const {
    std::vector<PreferenceEntry> out = session_.Entries();
    for (const std::string& key : lastingKeys_) {
        // Only listed keys are taken from the lasting store; others it holds stay hidden, as they
        // do from HasKey.
        if (!lasting_->HasKey(key)) continue;
        for (PreferenceEntry& e : lasting_->Entries())
            if (e.key == key) out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(),
              [](const PreferenceEntry& a, const PreferenceEntry& b) { return a.key < b.key; });
    return out;
}

void OverlayPreferenceStore::InstallOverCurrent(std::vector<std::string> lastingKeys) {
    // Release empties the slot and the overlay takes ownership of the old store. A reference
    // obtained from Preferences::Get() before this still reaches that store directly, past the
    // overlay.
    Preferences::Install(
        std::make_unique<OverlayPreferenceStore>(Preferences::Release(), std::move(lastingKeys)));
}

}  // namespace pellix::engine
