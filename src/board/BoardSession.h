#pragma once
// One level played by the autoplayer with no one watching: the board scene is built from the
// settings record in StaticData::gameSettings, the bot's touches go through a scripted input
// backend, and nothing is saved: the player record is a fresh one held in memory for the run.
// The session sets the board up and reads its outcome; the frames are run by the platform's
// frame loop (app/HeadlessPlay.h puts the two together).
//
//   BoardSession session(options);           // engine reset, board built, bot attached
//   platform.RunFrames(maxFrames, dt, [&](int64_t) { return session.AfterFrame(); });
//   HeadlessResult result = session.Finish(dt);  // engine reset again
#include <cstdint>
#include <functional>
#include <optional>

#include "data/PlayerData.h"
#include "engine/input/ScriptedInputBackend.h"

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

class BoardSession {
public:
    // Resets the engine, installs an in-memory preference store and a fresh player record at the
    // level, seeds the random state, loads the board scene and, when it was built, attaches the
    // bot. Needs StaticData::gameSettings.
    explicit BoardSession(const HeadlessOptions& options);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    bool built() const { return result_.built; }
    // The bot's touches: the input backend the platform polls.
    engine::ScriptedInputBackend& input() { return script_; }
    // After each frame: false once the level is won or lost, the board is gone or the test's
    // afterFrame asks to stop.
    bool AfterFrame();
    // The outcome, with the game time of the frames seen at step `dt`. Resets the engine and
    // puts the previous player record back; call once.
    HeadlessResult Finish(float dt);

private:
    const HeadlessOptions& options_;
    engine::ScriptedInputBackend script_;
    std::optional<PlayerData> keptRecord_;
    HeadlessResult result_;
    GameManager* board_ = nullptr;
    Bot* bot_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace pellix
