#pragma once
// The autoplayer. It plays through the touch input a player uses: every few tenths of a second
// it looks at the board, picks the shot that makes the best match (or builds towards one), and
// taps a platform to move or swap first when that gives a better shot. On a slider level it
// touches the target itself, which slides the shooter under it. It never taps a button of the
// bars: an aim under one is moved along the shot's line, or given up.
//
// The bot is a behaviour: created after the board's controller, its Update runs after the
// frame step and schedules the touches of the next frames on a scripted input backend. Without
// one it only advises: each touch it would make goes to `hint`, for someone else's finger (the
// browser test plays a level with the page's real touches this way).
#include <cstdint>
#include <functional>
#include <random>

#include "balls/Ball.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class ScriptedInputBackend;
}

namespace pellix {

class GameManager;

class Bot : public engine::Behaviour {
public:
    engine::ScriptedInputBackend* input = nullptr;
    // With no input: where the planned touch goes (a screen point, as the input sees it).
    std::function<void(engine::Vector2 screenPoint)> hint;
    float thinkSeconds = 0.3f;   // pause between two decisions
    float randomShotChance = 0;  // 0..1: share of shots fired at a random point of the board
    uint64_t seed = 1;

    // What the bot did, for reports and tests.
    int shotsPlanned = 0;
    int randomShots = 0;
    int swaps = 0;
    int platformMoves = 0;
    int matchingShots = 0;  // shots it expected to make a group
    int refusedTaps = 0;    // taps not made because a button lay under them

    void Update() override;
    // One decision on the board as it stands at frame `frame`; touches go to frames after it.
    void Think(GameManager& gm, uint64_t frame);

    // The board point the bot would touch to shoot now, with the value of that shot (for tests).
    struct Plan {
        bool valid = false;
        engine::Vector3 finger;
        int platform = -1;  // platform to stand on (-1: where the shooter is, or a slider)
        bool swap = false;  // fire the secondary ball (after a swap)
        float value = -1e9f;
        bool match = false;
    };
    Plan BestPlan(GameManager& gm);

private:
    void Tap(uint64_t frame, engine::Vector3 world, GameManager& gm);
    // A finger point that fires from `standing` along the line to `finger` without touching a
    // button or a platform; false when there is none.
    bool ShotFinger(const GameManager& gm, engine::Vector3 standing, engine::Vector3 finger,
                    bool slider, engine::Vector3& out) const;
    engine::Vector3 SwapTapPoint(const GameManager& gm) const;
    float ValueOfLanding(GameManager& gm, const Ball* hit, int colour, BallType kind) const;
    const Ball* FirstHit(GameManager& gm, engine::Vector3 from, engine::Vector3 dir,
                         float& travel) const;

    std::mt19937_64 rng_{1};
    bool seeded_ = false;
    uint64_t nextFrame_ = 0;
    Ball scratch_;  // stands in for the shot when predicting the automatic aim
};

}  // namespace pellix
