#pragma once
// A preference store for sessions whose writes must not last (practice on a level chosen on the
// command line): every key lives in memory, except the few that belong to the installation rather
// than to the session (the player's consent, say), which are read from and written to the lasting
// store underneath, so the player is asked once whatever the way into the game.
#include <memory>
#include <string>
#include <vector>

#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"

namespace pellix::engine {

class OverlayPreferenceStore : public PreferenceStore {
public:
    OverlayPreferenceStore(std::unique_ptr<PreferenceStore> lasting,
                           std::vector<std::string> lastingKeys);

    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool SetInt(std::string_view key, int32_t value) override;
    bool DeleteKey(std::string_view key) override;
    // The lasting keys are written first: when the lasting store refuses, nothing has changed.
    bool Apply(const std::vector<PreferenceChange>& changes) override;
    std::vector<PreferenceEntry> Entries() const override;

    // Installs an overlay over the store in use (Preferences::Get()).
    static void InstallOverCurrent(std::vector<std::string> lastingKeys);

private:
    bool Lasting(std::string_view key) const;
    PreferenceStore& For(std::string_view key) const;

    std::unique_ptr<PreferenceStore> lasting_;
    std::vector<std::string> lastingKeys_;
    mutable MemoryPreferenceStore session_;
};

}  // namespace pellix::engine
