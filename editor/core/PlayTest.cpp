/*
 * Plays a level record on the board by swapping global state. Start puts the record into a private
 * copy of the level table, keeps the old settings pointer and player record, points StaticData at
 * the copy and loads the board scene. Running is then asked once a frame until it says false, and
 * Stop puts the kept state back.
 */
#include "editor/core/PlayTest.h"

#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/SceneManager.h"
#include "settings/DesignerData.h"
#include "settings/StaticData.h"

namespace PellixEditor {

using namespace pellix;

bool PlayTest::Start(const LevelData& record, std::string* why) {
    Stop();
    const auto problems = record.BuildProblems(false);
    if (!problems.empty()) {
        if (why) *why = problems.front();
        return false;
    }
    settings_ = GameSettings{};
    const auto load = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings_);
    // Level 20 sits at index 19, so a table with fewer than 20 rows cannot hold the record.
    if (!load.ok || settings_.levels.size() < static_cast<size_t>(kPlayLevel)) {
        if (why) *why = "the level table could not be loaded";
        return false;
    }
    settings_.levels[kPlayLevel - 1] = record;
    keptSettings_ = StaticData::gameSettings;
    keptPlayer_ = SaveManager::playerData;
    StaticData::InstallGameSettings(&settings_);
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    PlayerData player;
    player.level = kPlayLevel;
    SaveManager::playerData = player;
    if (engine::Localization::Get().TermCount() == 0) engine::Localization::Get().LoadDefault();
    // Set before the scene loads, so that the Stop() in the failure branch below really restores
    // the kept state.
    active_ = true;
    endedFor_ = 0.0f;
    boardview::BoardView::RegisterScene();
    engine::SceneManager::LoadScene(BoardScene::kName);
    if (GameManager::instance == nullptr || !GameManager::instance->boardBuilt) {
        if (why) *why = "the board could not be built from this level";
        Stop();
        return false;
    }
    return true;
}

bool PlayTest::Running(float dt) {
    if (!active_) return false;
    GameManager* gm = GameManager::instance;
    // The board's own buttons may lead to another scene (the home screen, the next level):
    // the test ends there.
    if (gm == nullptr || engine::SceneManager::GetActiveScene().name() != BoardScene::kName)
        return false;
    if (gm->gameWon || gm->gameLost) {
        endedFor_ += dt;
        if (endedFor_ >= kEndPause) return false;
    }
    return true;
}

void PlayTest::Stop() {
    // Start() calls this first, so before any test the guard keeps a null settings pointer from
    // being installed.
    if (!active_) return;
    active_ = false;
    StaticData::InstallGameSettings(keptSettings_);
    SaveManager::playerData = keptPlayer_;
}

}  // namespace PellixEditor
