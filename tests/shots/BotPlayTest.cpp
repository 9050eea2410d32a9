/*
 * Lets a Bot play a straight level through the harness input for up to 7200 frames, checking the
 * shot bookkeeping after each one.
 */
#include <gtest/gtest.h>

#include "balls/BallPool.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/GameObject.h"
#include "shots/ShotsCheck.h"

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
        // An empty string means the frame was consistent; the first report ends the loop through
        // its condition and fails the expectation below, while a win or a loss merely stops play.
        problem = StepChecked(h, 1);
        if (h.gm().gameWon || h.gm().gameLost) break;
    }
    EXPECT_EQ(problem, "");
    printf("won=%d lost=%d score=%d shots=%d match=%d frames=%llu\n", h.gm().gameWon,
           h.gm().gameLost, h.gm().scoreManager->score, bot->shotsPlanned, bot->matchingShots,
           (unsigned long long)h.frame());
}

}  // namespace
}  // namespace pellix::testing_board
