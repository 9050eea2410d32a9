/*
 * Builds a straight level, runs it for 600 steps and checks that track 0 filled up and that the
 * harness recorded no failures.
 */
#include <gtest/gtest.h>

#include "balls/BallPool.h"
#include "board/harness/BoardHarness.h"

namespace pellix::testing_board {
namespace {

TEST(BoardSmoke, BuildsAndRuns) {
    BoardHarness h(StraightLevel());
    ASSERT_TRUE(h.gm().boardBuilt);
    h.Step(600);
    EXPECT_GT(h.gm().ballsOnPathCount[0], 5);
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
    auto d = h.Distances(0);
    printf("n=%zu lead=%f lost=%d\n", d.size(), d.back(), h.gm().gameLost);
}

}  // namespace
}  // namespace pellix::testing_board
