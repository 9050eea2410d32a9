// The board's looks allocate nothing in a steady frame: a dressed board (pictures, bars,
// labels, effects keeper) rolls its chains while every global operator new is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "support/CountingNew.h"

using pellix::testing_alloc::allocations;
using pellix::testing_alloc::counting;

namespace pellix {
namespace {

TEST(ViewAllocation, ADressedBoardRollingItsChainsAllocatesNothing) {
    static GameSettings settings;
    DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    ASSERT_GE(settings.levels.size(), 20u);
    StaticData::InstallGameSettings(&settings);
    engine::Engine::Reset();
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    PlayerData player;
    player.level = 20;  // two tracks, two platforms, a butterfly-free classic board
    SaveManager::playerData = player;
    engine::Screen::SetSize(540, 1170);
    engine::Random::InitState(3);
    boardview::BoardView::RegisterScene();
    engine::SceneManager::LoadScene(BoardScene::kName);
    ASSERT_NE(GameManager::instance, nullptr);
    ASSERT_NE(boardview::BoardView::instance, nullptr);

    // Warm up: the intro has run, the chains are rolling, the ground picture is made.
    for (int f = 0; f < 600; ++f)
        engine::Engine::Frame(1.0f / 60.0f);
    ASSERT_FALSE(GameManager::instance->gameLost);

    allocations = 0;
    counting = true;
    for (int f = 0; f < 120; ++f)
        engine::Engine::Frame(1.0f / 60.0f);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);

    engine::Engine::Reset();
}

}  // namespace
}  // namespace pellix
