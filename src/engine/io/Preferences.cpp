/*
 * Holds the process-wide store in a single slot that the Preferences methods fill, lend out, hand
 * over or clear, and copies values aside within a given store.
 */
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"

namespace pellix::engine {
namespace {
std::unique_ptr<PreferenceStore>& Slot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

std::string KeepAside(PreferenceStore& store, std::string_view key, std::string_view asideKey,
                      int64_t stamp) {
    std::string aside(asideKey);
    if (store.HasKey(aside)) {
        const std::string stamped = aside + "_" + std::to_string(stamp);
        aside = stamped;
        // With "a" and "a_100" taken and stamp 100, this tries "a_100_2", then "a_100_3".
        for (int n = 2; store.HasKey(aside); ++n)
            aside = stamped + "_" + std::to_string(n);
    }
    // A value stored as an integer reads as the same number with any default.
    const bool isInt = store.GetInt(key, 0) == store.GetInt(key, 1);
    // A string reads as 0 and then as 1, so the two differ and it is copied as a string.
    const bool kept = isInt ? store.SetInt(aside, store.GetInt(key))
                            : store.SetString(aside, store.GetString(key));
    return kept ? aside : std::string();
}

void Preferences::Install(std::unique_ptr<PreferenceStore> store) {
    // This destroys the previous store, so references from an earlier Get() must no longer be
    // used.
    Slot() = std::move(store);
}

PreferenceStore& Preferences::Get() {
    if (!Slot()) Slot() = std::make_unique<MemoryPreferenceStore>();
    return *Slot();
}

std::unique_ptr<PreferenceStore> Preferences::Release() {
    return std::move(Slot());
}

void Preferences::Reset() {
    Slot().reset();
}

}  // namespace pellix::engine
