#pragma once
// The "FirstOpen" scene: a player who has not won level 1 comes here instead of the home
// screen. It asks for the consent (the first thing a new player must answer), waits up to five
// seconds for the remote configuration, fixes the game's variant from its "meta" value, records
// it, prepares the animal (the chosen one loaded, the first bundles queued) when the game runs
// with animals, and starts level 1 in "Board".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Behaviour.h"

namespace pellix {

class FirstOpen : public engine::Behaviour {
public:
    static constexpr const char* kName = "FirstOpen";
    static constexpr float kMaxWait = 5.0f;  // seconds of game time

    // The remote configuration; empty: the services facade.
    static inline std::function<bool()> remoteConfigReady;
    static inline std::function<std::string(const std::string&)> remoteConfig;
    // The animal variant: makes the process's animal manager when none exists. Empty: none is
    // made (the board then seats no downloaded animal).
    static inline std::function<void()> createAnimalManager;

    static void Register();
    static void Build();

    // "true" / "false" in any letter case with blanks around; anything else (empty, "yes", "1")
    // is no answer and leaves the variant as it is.
    static std::optional<bool> ParseMeta(std::string_view value);

    // Seconds waited for the configuration; the variant chosen ("animal" or "classic").
    float waited = 0;
    std::string variant;
    bool done = false;

    void Start() override;

private:
    engine::Routine Run();
    void Decide();
};

}  // namespace pellix
