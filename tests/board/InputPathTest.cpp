// Touches on a board with two platforms: where a touch starts and ends decides between firing,
// swapping and moving the shooter.
#include <gtest/gtest.h>

#include "board/GameManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "board/harness/BoardHarness.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

using engine::Vector2;
using engine::Vector3;

struct Outcome {
    int shots;
    bool reserveMovedUp;  // the secondary ball is now the primary (after a shot or a swap)
    int platform;
};

struct Touch {
    const char* name;
    int playerLevel;
    int downOn;  // platform index, or -1 for the board
    int upOn;
    Outcome want;
};

Outcome Play(const Touch& t) {
    HarnessOptions o;
    o.playerLevel = t.playerLevel;
    BoardHarness h(TwoTrackLevel(60), o);
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    h.Step(30);
    Shooter& sh = h.shooter();
    const Ball* secondary = sh.secondaryBall;
    const int shotsBefore = gm._GameData.ballShot;
    auto where = [&](int platform) {
        if (platform >= 0) return h.ScreenOf(gm.shooterPlatforms[platform]->trans->position());
        return h.ScreenOf(Vector3(0.0f, 0.0f, 6.0f));
    };
    const uint64_t f = h.frame();
    h.input().TouchDown(f + 1, where(t.downOn));
    h.input().TouchMove(f + 2, where(t.upOn));
    h.input().TouchUp(f + 3, where(t.upOn));
    h.Step(5);
    return {gm._GameData.ballShot - shotsBefore, sh.primaryBall == secondary, sh.currentPlaform};
}

TEST(InputPath, TouchesOnPlatformsAndBoard) {
    const Touch cases[] = {
        {"tap on the board fires", 5, -1, -1, {1, true, 0}},
        {"tap on the current platform swaps", 5, 0, 0, {0, true, 0}},
        {"no swap on level 1", 1, 0, 0, {0, false, 0}},
        {"tap on the other platform moves the shooter", 5, 1, 1, {0, false, 1}},
        {"a touch from a platform never fires", 5, 0, -1, {0, false, 0}},
        {"a touch from the board released on a platform fires", 5, -1, 1, {1, true, 0}},
    };
    for (const Touch& t : cases) {
        const Outcome got = Play(t);
        EXPECT_EQ(got.shots, t.want.shots) << t.name;
        EXPECT_EQ(got.reserveMovedUp, t.want.reserveMovedUp) << t.name;
        EXPECT_EQ(got.platform, t.want.platform) << t.name;
    }
}

}  // namespace
}  // namespace pellix::testing_board
