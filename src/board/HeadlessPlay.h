#pragma once
// Plays one level with the autoplayer and no window: the board scene is built from the settings
// record in StaticData::gameSettings, frames run at a fixed step, and the bot's touches go
// through a scripted input backend. Nothing is saved: the player record is a fresh one held in
// memory for the run.
#include <cstdint>
#include <functional>

namespace pellix {

class Bot;
class GameManager;

struct HeadlessResult {
    int level = 0;
    int record = 0;  // the level record played (1-based), 0 when there is none
    bool built = false;
    bool won = false;
    bool lost = false;
    int score = 0;
    int stars = 0;
    int shots = 0;
    uint64_t frames = 0;
    double gameSeconds = 0.0;
};

struct HeadlessOptions {
    int level = 1;
    uint64_t seed = 1;
    float maxSeconds = 900.0f;  // game time after which the run stops undecided
    float dt = 1.0f / 60.0f;
    int screenWidth = 1080;
    int screenHeight = 2340;
    float randomShotChance = 0.0f;
    bool usingBooster1 = false;  // the TNT booster armed before the level
    bool usingBooster2 = false;  // the paint booster armed before the level
    // Called after every frame (tests check invariants here); returning false stops the run.
    std::function<bool(GameManager&)> afterFrame;
    // Called once the board is up, before the first played frame (tests force bonuses here).
    std::function<void(GameManager&, Bot&)> onStart;
};

// Needs StaticData::gameSettings. Leaves the engine reset when it returns.
HeadlessResult PlayLevelHeadless(const HeadlessOptions& options);

}  // namespace pellix
