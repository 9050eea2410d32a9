// The board's steady-state frame allocates nothing: every global operator new in this binary is
// counted while the frames under test run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "board/harness/RiderFixture.h"
#include "support/CountingNew.h"

using pellix::engine::Vector3;
using pellix::testing_alloc::allocations;
using pellix::testing_alloc::counting;

namespace pellix::testing_board {
namespace {

// Frames measured after warm-up: every ball has entered, the intro's trails are gone and one
// shot has been fired. `shoot`: the measured frames end with the player releasing a shot too.
long CountSteadyFrames(LevelData level, int frames, bool shoot, HarnessOptions options = {}) {
    BoardHarness h(level, options);
    h.checkInvariantsEachFrame(false);  // the checker itself builds strings
    GameManager& gm = h.gm();
    // A board on screen: the balls' rolls are gathered and done together every frame.
    EXPECT_TRUE(gm.spinDrawn);
    EXPECT_TRUE(h.StepUntil([&] { return gm._GameData.ballInitiated >= gm._ballTargets; }, 5000));
    h.input().Tap(h.frame() + 1, {540.0f, 1800.0f});
    h.Step(200);
    // The player aims while the chains roll; the finger is lifted after the measurement unless
    // the shot is part of it.
    const int dragFrames = shoot ? frames - 4 : frames + 10;
    h.input().Drag(h.frame() + 3, {200.0f, 1500.0f}, {900.0f, 1600.0f}, dragFrames);
    h.Step(2);
    if (h.shooter().HasAnimal()) {
        // A kick just before: the measured frames take the animal back to idling, then the
        // release at their end kicks again.
        h.shooter().Shoot(h.shooter().trans->position() + Vector3(0.0f, 0.0f, -10.0f));
        h.Step(1);
    }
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

TEST(SteadyState, AShotWithAnAnimalKickingAndIdlingAgainAllocatesNothing) {
    // A grounded animal and one that is not: the kick, the way back to idle and the pose the
    // drawer is given every frame.
    for (const int animal : {0, 16}) {
        RiderServices rider(animal);
        HarnessOptions options;
        options.services = &rider;
        EXPECT_EQ(CountSteadyFrames(StraightLevel(80.0f, 60), 600, true, options), 0) << animal;
    }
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
