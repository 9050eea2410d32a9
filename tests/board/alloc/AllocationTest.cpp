// The board's steady-state frame allocates nothing: every global operator new in this binary is
// counted while the frames under test run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "board/harness/BoardHarness.h"
#include "support/CountingNew.h"

using pellix::testing_alloc::allocations;
using pellix::testing_alloc::counting;

namespace pellix::testing_board {
namespace {

// Frames measured after warm-up: every ball has entered, the intro's trails are gone and one
// shot has been fired. `shoot`: the measured frames end with the player releasing a shot too.
long CountSteadyFrames(LevelData level, int frames, bool shoot) {
    BoardHarness h(level);
    h.checkInvariantsEachFrame(false);  // the checker itself builds strings
    GameManager& gm = h.gm();
    EXPECT_TRUE(h.StepUntil([&] { return gm._GameData.ballInitiated >= gm._ballTargets; }, 5000));
    h.input().Tap(h.frame() + 1, {540.0f, 1800.0f});
    h.Step(200);
    // The player aims while the chains roll; the finger is lifted after the measurement unless
    // the shot is part of it.
    const int dragFrames = shoot ? frames - 4 : frames + 10;
    h.input().Drag(h.frame() + 3, {200.0f, 1500.0f}, {900.0f, 1600.0f}, dragFrames);
    h.Step(2);
    allocations = 0;
    counting = true;
    h.Step(frames);
    counting = false;
    EXPECT_FALSE(gm.gameLost) << "the chain reached the exit during the measurement";
    EXPECT_GT(gm.ballsOnPathCount[0], 10);
    return allocations.load();
}

TEST(SteadyState, AShotAfterWarmUpAllocatesNothing) {
    EXPECT_EQ(CountSteadyFrames(StraightLevel(80.0f, 60), 600, true), 0);
}

TEST(SteadyState, TheCounterSeesAllocations) {
    allocations = 0;
    counting = true;
    auto* p = new std::vector<int>(100);
    counting = false;
    delete p;
    EXPECT_EQ(allocations.load(), 2);
}

TEST(SteadyState, ChainFrameAllocatesNothing) {
    EXPECT_EQ(CountSteadyFrames(StraightLevel(80.0f, 60), 600, false), 0);
}

TEST(SteadyState, TwoTracksWithCrossingsAllocateNothing) {
    LevelData level = TwoTrackLevel(40);
    EXPECT_EQ(CountSteadyFrames(level, 300, false), 0);
}

}  // namespace
}  // namespace pellix::testing_board
