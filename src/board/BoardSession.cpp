#include "board/BoardSession.h"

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
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

BoardSession::BoardSession(const HeadlessOptions& options) : options_(options) {
    result_.level = options.level;
    const GameSettings* settings = StaticData::gameSettings;
    if (settings != nullptr) {
        result_.record = SaveManager::RecordNumberFor(
            options.level, static_cast<int32_t>(settings->levels.size()));
    }

    engine::Engine::Reset();
    // The run must not touch a stored player record: it plays on a record of its own.
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    keptRecord_ = SaveManager::playerData;
    PlayerData player;
    player.level = options.level;
    SaveManager::playerData = player;
    engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    engine::Input::SetBackend(&script_);
    engine::Random::InitState(options.seed);
    StaticData::usingBooster1 = options.usingBooster1;
    StaticData::usingBooster2 = options.usingBooster2;

    BoardScene::Register();
    engine::SceneManager::LoadScene(BoardScene::kName);
    board_ = GameManager::instance;
    if (board_ == nullptr || !board_->boardBuilt) return;
    result_.built = true;
    board_->spinDrawn = false;  // nobody sees this board: the balls' roll stays a number

    // The bot is made after the controller, so it looks at the board after each frame step.
    bot_ = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot_->input = &script_;
    bot_->seed = options.seed;
    bot_->randomShotChance = options.randomShotChance;
}

BoardSession::~BoardSession() {
    if (!finished_) Finish(options_.dt);
}

bool BoardSession::AfterFrame() {
    board_ = GameManager::instance;
    if (board_ == nullptr) return false;
    if (!started_) {
        // No one is there to follow the level-2 shooter tutorial: it is over at once.
        board_->isShooterTuto = false;
        if (options_.onStart) options_.onStart(*board_, *bot_);
        started_ = true;
    }
    result_.frames += 1;
    if (options_.afterFrame && !options_.afterFrame(*board_)) return false;
    return !(board_->gameWon || board_->gameLost);
}

HeadlessResult BoardSession::Finish(float dt) {
    if (finished_) return result_;
    finished_ = true;
    GameManager* gm = result_.built ? board_ : nullptr;
    if (gm != nullptr) {
        result_.won = gm->gameWon;
        result_.lost = gm->gameLost;
        result_.shots = gm->_GameData.ballShot;
        if (gm->scoreManager != nullptr) {
            result_.score = gm->scoreManager->score;
            result_.stars = gm->gameWon ? gm->scoreManager->StarsWon() : 0;
        }
    }
    // Whole milliseconds: the step is a float, its sum would print float noise.
    result_.gameSeconds =
        std::round(static_cast<double>(result_.frames) * static_cast<double>(dt) * 1000.0) / 1000.0;

    engine::Engine::Reset();
    engine::Input::SetBackend(nullptr);
    SaveManager::playerData = keptRecord_;
    StaticData::usingBooster1 = false;
    StaticData::usingBooster2 = false;
    return result_;
}

}  // namespace pellix
