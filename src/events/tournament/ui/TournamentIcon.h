#pragma once
// The home screen's tournament icon: the trophy, the player's rank on a badge and the countdown
// on a plate under it; a tap opens the ranked list. It removes itself when no tournament runs.
//
//   TournamentIcon* icon = MakeTournamentIcon(container, {x, y});
//   if (!icon->Initialize(true)) { /* no tournament: the icon has removed itself */ }
#include <cstdint>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Button;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class TournamentIcon : public engine::Behaviour {
public:
    // The icon on the home screen, or null (the claim removes it).
    static inline TournamentIcon* instance = nullptr;

    int64_t secondsLeft = 0;
    engine::Button* button = nullptr;
    engine::ShadowText* rankText = nullptr;
    engine::ShadowText* timerText = nullptr;
    std::string timer;  // the shown countdown, also copied into the open list

    // Fills the icon from the running tournament and answers true; with none (or a finished
    // one, whose list opens by itself) it removes itself and answers false. `bump` pops it in.
    bool Initialize(bool bump);
    void OpenTournament();

    void Update() override;
    ~TournamentIcon() override;

private:
    engine::Routine BumpIn();
    void ShowTimer();
    float tick_ = 0;
};

TournamentIcon* MakeTournamentIcon(engine::Transform* parent, engine::Vector2 position,
                                   float size = 120);

}  // namespace pellix
