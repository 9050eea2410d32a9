#pragma once
// In-memory preference store: the test double, and the fallback when no data folder is usable.
#include <map>

#include "engine/io/PreferenceStore.h"

namespace pellix::engine {

class MemoryPreferenceStore : public PreferenceStore {
public:
    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool SetInt(std::string_view key, int32_t value) override;
    bool DeleteKey(std::string_view key) override;
    bool Apply(const std::vector<PreferenceChange>& changes) override;
    std::vector<PreferenceEntry> Entries() const override;

    // Tests: make every following write fail (as a full disk would).
    bool failWrites = false;
    int writeCount = 0;  // successful writes so far

private:
    std::map<std::string, PreferenceEntry, std::less<>> entries_;
};

}  // namespace pellix::engine
