// The dressed board without a window: the Timer mode's clock popup and the looks that follow the
// balls, on real level records.
#include <gtest/gtest.h>

#include <memory>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "boardview/BoardArt.h"
#include "boardview/BoardView.h"
#include "boardview/ClockPopup.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

class DressedBoard : public ::testing::Test {
protected:
    void SetUp() override {
        static GameSettings settings;
        if (settings.levels.empty())
            DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        ASSERT_GE(settings.levels.size(), 20u);
        StaticData::gameSettings = &settings;
        engine::Engine::Reset();
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        engine::Screen::SetSize(540, 1170);
        engine::Random::InitState(5);
    }
    void TearDown() override { engine::Engine::Reset(); }
    GameManager& Load(int level) {
        PlayerData player;
        player.level = level;
        SaveManager::playerData = player;
        boardview::BoardView::RegisterScene();
        engine::SceneManager::LoadScene(BoardScene::kName);
        return *GameManager::instance;
    }
    void Seconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60.0f)
            engine::Engine::Frame(1.0f / 60.0f);
    }
};

TEST_F(DressedBoard, TheClockPopupHoldsTheTimerLevelUntilItsStartThenTheClockRuns) {
    GameManager& gm = Load(14);  // a Timer level
    ASSERT_EQ(gm.gameMode, GameMode::Timer);
    Seconds(20.0f);
    boardview::BoardView* view = boardview::BoardView::instance;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->clockPopup(), nullptr) << "the popup waits without limit for its start";
    EXPECT_TRUE(gm.gamePaused);
    const float before = gm.secondsLeft;

    view->clockPopup()->Close();
    Seconds(0.7f);  // the clock flies home in half a second
    EXPECT_EQ(view->clockPopup(), nullptr);
    EXPECT_FALSE(gm.gamePaused);
    EXPECT_TRUE(gm.clockRunning);
    Seconds(2.0f);
    EXPECT_LT(gm.secondsLeft, before);
}

TEST_F(DressedBoard, EveryChainBallShowsItsColoursPictureOverItsShadowAndUnderItsGloss) {
    GameManager& gm = Load(20);
    Seconds(8.0f);
    const boardview::BoardArt& art = boardview::BoardArt::Get();
    int checked = 0;
    for (const auto& balls : gm.ballsOnPath) {
        for (const Ball* b : balls) {
            if (!b->isVisible || b->color < 0 || b->type != BallType::Normal) continue;
            // The base layer is the shadow object's last child.
            engine::Transform* shadow = b->shadowTrans;
            auto* base = shadow->GetChild(shadow->childCount() - 1)
                             ->gameObject()
                             ->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(base, nullptr);
            EXPECT_TRUE(base->enabled());
            EXPECT_EQ(base->sprite, art.ballBases[static_cast<size_t>(b->color)]);
            EXPECT_LT(b->shadowRenderers[0]->sortingOrder, base->sortingOrder);
            EXPECT_GT(b->shadowRenderers[2]->sortingOrder, base->sortingOrder);
            checked += 1;
        }
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace pellix
