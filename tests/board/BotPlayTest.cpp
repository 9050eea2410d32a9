#include <gtest/gtest.h>

#include <algorithm>

#include "board/Shooter.h"

#include "balls/BallPool.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/ShotsCheck.h"
#include "board/harness/BoardHarness.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace pellix::testing_board {
namespace {

TEST(BotPlay, StraightLevelPlaysCleanly) {
    HarnessOptions o;
    o.seed = 3;
    BoardHarness h(StraightLevel(20.0f, 40), o);
    h.checkInvariantsEachFrame(false);
    auto* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot->input = &h.input();
    std::string problem;
    for (int i = 0; i < 60 * 120 && problem.empty(); ++i) {
        problem = StepChecked(h, 1);
        if (h.gm().gameWon || h.gm().gameLost) break;
    }
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(h.gm().gameWon);
    EXPECT_GT(bot->matchingShots, bot->shotsPlanned / 3) << "most shots aim at a group";
}

}  // namespace
}  // namespace pellix::testing_board

namespace pellix::testing_board {
namespace {

// The bot plays a slider level through touches only: it moves the shooter along the bar under
// its targets, and the level is won.
TEST(BotPlay, SliderLevelThroughTouches) {
    LevelData level = StraightLevel(20.0f, 40);
    level.shooterIsSlider = true;
    level.sliderShooterLength = 600.0f;  // 12 units of bar
    level.sliderShooterRot = 0.0f;
    HarnessOptions o;
    o.seed = 4;
    BoardHarness h(level, o);
    h.checkInvariantsEachFrame(false);
    ASSERT_TRUE(h.shooter().isSlider);
    auto* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot->input = &h.input();
    float minX = 1e9f, maxX = -1e9f;
    std::string problem;
    for (int i = 0; i < 60 * 180 && problem.empty(); ++i) {
        problem = StepChecked(h, 1);
        const float x = h.shooter().posOnSlider.x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        if (h.gm().gameWon || h.gm().gameLost) break;
    }
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(h.gm().gameWon);
    EXPECT_GT(maxX - minX, 2.0f) << "the shooter rode the slider";
}

// With two platforms the bot goes where the shots are: here the first platform stands in line
// with the track behind its entrance, where only the rear ball can be hit.
TEST(BotPlay, MovesToTheBetterPlatformAndSwaps) {
    LevelData level = StraightLevel(20.0f, 40);
    level.shooterCount = 2;
    level.shooter1 = {-4.0f, 5.0f};
    level.shooter2 = {10.0f, -2.0f};
    HarnessOptions o;
    o.seed = 2;
    BoardHarness h(level, o);
    h.checkInvariantsEachFrame(false);
    ASSERT_EQ(h.shooter().currentPlaform, 0);
    auto* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot->input = &h.input();
    std::string problem;
    for (int i = 0; i < 60 * 300 && problem.empty(); ++i) {
        problem = StepChecked(h, 1);
        if (h.gm().gameWon || h.gm().gameLost) break;
    }
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(h.gm().gameWon);
    EXPECT_GT(bot->platformMoves, 0);
    EXPECT_GT(bot->swaps, 0);
}

}  // namespace
}  // namespace pellix::testing_board

namespace pellix::testing_board {
namespace {

// Without an input of its own the bot only advises: its touches go to its hint, and someone
// else's finger makes them - here a few frames late, as a browser's round trip would be.
TEST(BotPlay, AdvisesWithoutAnInputAndItsAdvicePlaysTheLevel) {
    struct Case {
        int lateFrames;  // -1: nobody touches
    };
    for (const Case c : {Case{-1}, Case{0}, Case{6}}) {
        SCOPED_TRACE(c.lateFrames);
        HarnessOptions o;
        o.seed = 3;
        BoardHarness h(StraightLevel(20.0f, 40), o);
        h.checkInvariantsEachFrame(false);
        auto* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
        int hints = 0;
        bot->hint = [&](engine::Vector2 at) {
            hints += 1;
            EXPECT_GE(at.x, 0.0f);
            EXPECT_GE(at.y, 0.0f);
            if (c.lateFrames >= 0)
                h.input().Tap(engine::Time::frameCount() + 1 + uint64_t(c.lateFrames), at);
        };
        std::string problem;
        for (int i = 0; i < 60 * 120 && problem.empty(); ++i) {
            problem = StepChecked(h, 1);
            if (h.gm().gameWon || h.gm().gameLost) break;
        }
        EXPECT_EQ(problem, "");
        EXPECT_GT(hints, 5);
        if (c.lateFrames < 0) {
            EXPECT_EQ(h.gm()._GameData.ballShot, 0) << "advice alone fires nothing";
            EXPECT_FALSE(h.gm().gameWon);
        } else {
            EXPECT_TRUE(h.gm().gameWon);
            EXPECT_GT(h.gm()._GameData.ballShot, 5);
        }
    }
}

}  // namespace
}  // namespace pellix::testing_board
