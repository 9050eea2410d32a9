/*
 * Plays one level without a player and reports how it ended. The random seed, screen size, input
 * backend and player record are set before the board scene loads, then a bot holding the scripted
 * input is added and the engine is stepped by a constant time step. The loop ends on a win, a
 * loss, a caller's stop, a vanished controller or the time limit. The settings are process-wide
 * statics, so two runs must not overlap.
 */
#include "board/HeadlessPlay.h"

#include <cmath>
#include <memory>

#include "board/BoardScene.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

HeadlessResult PlayLevelHeadless(const HeadlessOptions& options) {
    HeadlessResult result;
    result.level = options.level;
    const GameSettings* settings = StaticData::gameSettings;
    if (settings != nullptr) {
        result.record = SaveManager::RecordNumberFor(options.level,
                                                     static_cast<int32_t>(settings->levels.size()));
    }

    engine::Engine::Reset();
    // The run must not touch a stored player record: it plays on a record of its own.
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    // Kept so that both exits can put the caller's record back.
    std::optional<PlayerData> keptRecord = SaveManager::playerData;
    PlayerData player;
    player.level = options.level;
    SaveManager::playerData = player;
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    // The backend lives on this stack frame, so the engine's pointer to it has to be cleared
    // before each return.
    engine::ScriptedInputBackend script;
    engine::Input::SetBackend(&script);
    engine::Random::InitState(options.seed);
    StaticData::usingBooster1 = options.usingBooster1;
    StaticData::usingBooster2 = options.usingBooster2;

    BoardScene::Register();
    engine::SceneManager::LoadScene(BoardScene::kName);
    GameManager* gm = GameManager::instance;
    if (gm == nullptr || !gm->boardBuilt) {
        engine::Engine::Reset();
        engine::Input::SetBackend(nullptr);
        SaveManager::playerData = keptRecord;
        return result;
    }
    result.built = true;

    // The bot is made after the controller, so it looks at the board after each frame step.
    Bot* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot->input = &script;
    bot->seed = options.seed;
    bot->randomShotChance = options.randomShotChance;

    bool started = false;
    // The division is cut to whole frames: 10 seconds at a step of 0.25 gives 40. The step must be
    // above zero.
    const auto maxFrames = static_cast<uint64_t>(options.maxSeconds / options.dt);
    for (uint64_t f = 0; f < maxFrames; ++f) {
        engine::Engine::Frame(options.dt);
        // Read again after each step, since the frame may have removed or replaced the controller.
        gm = GameManager::instance;
        if (gm == nullptr) break;
        // The start hook runs after the first frame, so it sees a board that has already been
        // stepped once.
        if (!started) {
            // No one is there to follow the level-2 shooter tutorial: it is over at once.
            gm->isShooterTuto = false;
            if (options.onStart) options.onStart(*gm, *bot);
            started = true;
        }
        // Counted before the hook, so a frame on which the caller stops is part of the total.
        result.frames += 1;
        if (options.afterFrame && !options.afterFrame(*gm)) break;
        if (gm->gameWon || gm->gameLost) break;
    }
    // The controller is null here if it vanished during the loop; the outcome fields then keep
    // their initial values.
    if (gm != nullptr) {
        result.won = gm->gameWon;
        result.lost = gm->gameLost;
        result.shots = gm->_GameData.ballShot;
        if (gm->scoreManager != nullptr) {
            result.score = gm->scoreManager->score;
            result.stars = gm->gameWon ? gm->scoreManager->StarsWon() : 0;
        }
    }
    // Whole milliseconds: the step is a float, its sum would print float noise.
    result.gameSeconds =
        std::round(static_cast<double>(result.frames) * static_cast<double>(options.dt) * 1000.0) /
        1000.0;

    // The outcome has been copied into the result by now, so nothing below needs the scene.
    engine::Engine::Reset();
    engine::Input::SetBackend(nullptr);
    SaveManager::playerData = keptRecord;
    StaticData::usingBooster1 = false;
    StaticData::usingBooster2 = false;
    return result;
}

}  // namespace pellix
