// Shots in flight, insertions, matches and destruction allocate nothing once the board is warm:
// every global operator new in this binary is counted while the frames under test run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/Transform.h"
#include "support/CountingNew.h"

using pellix::testing_alloc::allocations;
using pellix::testing_alloc::counting;

namespace pellix::testing_board {
namespace {

using engine::Vector3;

// Shots launched straight at the chain from below, one every `every` frames, for `frames`
// frames; returns the allocations made meanwhile (after one warm-up round of the same).
long CountShotFrames(int frames, int every) {
    BoardHarness h(StraightLevel(80.0f, 200));
    h.checkInvariantsEachFrame(false);  // the checker itself builds strings
    GameManager& gm = h.gm();
    EXPECT_TRUE(h.StepUntil([&] { return gm.ballsOnPathCount[0] >= 60; }, 5000));
    int colour = 0;
    auto run = [&](int n) {
        for (int f = 0; f < n; ++f) {
            if (f % every == 0 && !gm.ballsOnPath[0].empty()) {
                const auto& chain = gm.ballsOnPath[0];
                const Ball* target = chain[(f / every * 7) % chain.size()];
                Ball* b = gm._BallPool->GetBallFromPool();
                b->SetColor(colour++ % 4);
                b->trans->SetPosition(Vector3(target->position.x, 0.0f, 0.0f));
                gm.Shoot(b, Vector3(0, 0, 1));
            }
            h.Step();
        }
    };
    run(frames);  // warm-up: every list and pool has its room
    allocations = 0;
    counting = true;
    run(frames);
    counting = false;
    EXPECT_FALSE(gm.gameLost);
    EXPECT_GT(gm.totalShot, 10);
    EXPECT_GT(gm.totalMatch, 0) << "the measured frames include matches";
    return allocations.load();
}

TEST(ShotsSteadyState, ShotsInsertingAndMatchingAllocateNothing) {
    EXPECT_EQ(CountShotFrames(600, 8), 0);
}

TEST(ShotsSteadyState, TheCounterSeesAllocations) {
    allocations = 0;
    counting = true;
    auto* p = new std::vector<int>(100);
    counting = false;
    delete p;
    EXPECT_EQ(allocations.load(), 2);
}

// The shooter's own firing: launch, flight, expiry, reload and its animation. (The touch that leads
// to it goes through the UI layer's hit test first, which is measured with the UI.)
TEST(ShotsSteadyState, ShooterFiringAllocatesNothing) {
    BoardHarness h(StraightLevel(80.0f, 200));
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    EXPECT_TRUE(h.StepUntil([&] { return gm.ballsOnPathCount[0] >= 60; }, 5000));
    auto fire = [&](int n) {
        for (int k = 0; k < n; ++k) {
            // Away from the track: the chain keeps its length (a chain longer than ever before
            // makes its track container grow, which is the spawn's business, not the shot's).
            const float x = 30.0f + 2.0f * static_cast<float>(k % 12);
            h.shooter().Shoot(Vector3(x, 0.0f, -20.0f));
            h.Step(20);
        }
    };
    // The chain stands, so no ball enters while the shots are measured.
    gm.pathsFrozen = true;
    fire(12);
    allocations = 0;
    counting = true;
    fire(24);
    counting = false;
    EXPECT_GT(gm._GameData.ballShot, 30);
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace pellix::testing_board
