// The level controller's start-up and frame step: early exits, the back key, the intro, the
// shooter tutorial, touches and the shooter's two balls, app pause.
#include <gtest/gtest.h>

#include "balls/BallPool.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "board/harness/BoardHarness.h"
#include "data/SaveManager.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

using engine::Vector3;

// No frame is stepped here, so the count and the write must both be done by the time the harness
// is constructed.
TEST(LevelStart, CountsTheAttemptAndSavesIt) {
    BoardHarness h(StraightLevel());
    EXPECT_EQ(SaveManager::playerData->tries, 1);
    EXPECT_TRUE(SaveManager::playerData->leftDuringLastLevel);
    // Reading the stored text back proves the record reached the preferences; the fields checked
    // above could be right in memory without having been written.
    const std::string saved = engine::Preferences::Get().GetString("playerdata");
    EXPECT_NE(saved.find("\"tries\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"leftDuringLastLevel\":true"), std::string::npos);
}

TEST(LevelStart, ShooterHoldsTwoBallsFromThePoolAndSpeedsStartWithTheRush) {
    BoardHarness h(TwoTrackLevel());
    GameManager& gm = h.gm();
    Shooter& s = h.shooter();
    ASSERT_NE(s.primaryBall, nullptr);
    ASSERT_NE(s.secondaryBall, nullptr);
    EXPECT_NE(s.primaryBall, s.secondaryBall);
    EXPECT_FALSE(s.primaryBall->inPool);
    EXPECT_EQ(s.primaryBall->trans->parent(), s.primaryTrans);
    EXPECT_EQ(s.secondaryBall->trans->parent(), s.secondaryTrans);
    EXPECT_EQ(s.primaryBall->trans->localScale(), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(s.secondaryBall->trans->localScale(), Vector3(0.35f, 0.35f, 0.35f));
    EXPECT_EQ(Shooter::instance, &s);
    // One speed per track, so the two-track level gives two entries.
    EXPECT_EQ(gm.speed, (std::vector<float>{20.0f, 20.0f}));
    EXPECT_FLOAT_EQ(gm.checkStep, 0.1f);
    EXPECT_EQ(gm.ballsOnPathContainer[1]->gameObject()->name(), "Path_1");
    // gtest evaluates the streamed message only when the check fails, so `failures()[0]` is never
    // read from an empty list.
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(FrameStep, NothingSpawnsDuringTheIntroButThePrimaryBallSpins) {
    HarnessOptions o;
    o.skipIntro = false;
    BoardHarness h(StraightLevel(), o);
    GameManager& gm = h.gm();
    // One frame is run before the rotation is sampled, so the comparison below is between two
    // frames of the intro itself.
    h.Step();
    ASSERT_TRUE(gm.gameIntro);
    const auto spin = h.shooter().primaryBall->trans->localRotation();
    h.Step(3);
    EXPECT_EQ(gm.ballsOnPathCount[0], 0);
    EXPECT_NE(h.shooter().primaryBall->trans->localRotation(), spin);
    // The limit of 600 frames makes an intro that never ends fail here instead of hanging the
    // test.
    ASSERT_TRUE(h.StepUntil([&] { return !gm.gameIntro; }, 600));
    h.Step(2);
    EXPECT_GT(gm.ballsOnPathCount[0], 0);
}

TEST(FrameStep, BackKeyPausesResumesAndIsIgnoredWhenItMustBe) {
    {
        // During the intro the back key pauses.
        HarnessOptions o;
        o.skipIntro = false;
        BoardHarness h(StraightLevel(), o);
        // Key presses are queued by absolute frame number and must be queued before the frame is
        // stepped. The second press below, on frame 26, falls in the last of the 23 frames that
        // follow the first 3.
        h.input().BackKey(3);
        h.Step(3);
        EXPECT_TRUE(h.gm().gamePaused);
        // The pause popup resumes once its 1/3-second pop-in is over.
        h.input().BackKey(26);
        h.Step(23);
        EXPECT_FALSE(h.gm().gamePaused);
    }
    {
        // The shooter tutorial of level 2 owns the board.
        HarnessOptions o;
        o.playerLevel = 2;
        BoardHarness h(StraightLevel(), o);
        ASSERT_TRUE(h.gm().isShooterTuto);
        h.input().BackKey(h.frame() + 1);
        h.Step();
        EXPECT_FALSE(h.gm().gamePaused);
        // A direct call must be refused too, so the guard cannot sit in the key handling alone.
        h.gm().PauseGame();
        EXPECT_FALSE(h.gm().gamePaused);
    }
    {
        // After a loss it is ignored.
        BoardHarness h(StraightLevel());
        h.gm().Lose();
        h.input().BackKey(h.frame() + 1);
        h.Step();
        EXPECT_FALSE(h.gm().gamePaused);
        // The press is dropped before it is counted, not merely left without effect.
        EXPECT_EQ(h.gm().backKeyPresses, 0);
    }
}

TEST(FrameStep, PausedBoardDoesNotMove) {
    BoardHarness h(StraightLevel());
    // The chain needs time to enter the track first; otherwise the test would compare two empty
    // boards and prove nothing.
    h.Step(30);
    h.gm().PauseGame();
    const auto d = h.Distances(0);
    h.Step(30);
    EXPECT_EQ(h.Distances(0), d);
}

TEST(FrameStep, AfterAButterflyWinChainsMoveUntilEveryButterflyIsHome) {
    LevelData level = StraightLevel(40.0f, 30);
    level.gameModeId = 1;
    // Both indexes lie within the 30 balls of the level. Indexes beyond the ball count would never
    // spawn, and the level would fall back to classic mode with a target of 0.
    level.butterflyIndexes = {10, 20};
    BoardHarness h(level);
    GameManager& gm = h.gm();
    h.Step(30);
    // The win is written straight into the controller's state, so the test covers only what the
    // frame step does after it: with 1 of 2 butterflies home the chain still moves, with 2 of 2 it
    // stops.
    gm.gameWon = true;
    gm.butterflyReached = 1;  // one of the two still flying
    auto d = h.Distances(0);
    h.Step(5);
    EXPECT_NE(h.Distances(0), d);
    gm.butterflyReached = 2;
    // The chain has moved since the first sample, so the distances are taken again before checking
    // that it stands still.
    d = h.Distances(0);
    h.Step(5);
    EXPECT_EQ(h.Distances(0), d);
    // A classic win freezes the board at once.
    BoardHarness c(StraightLevel());
    c.Step(30);
    c.gm().gameWon = true;
    d = c.Distances(0);
    c.Step(5);
    EXPECT_EQ(c.Distances(0), d);
}

TEST(FrameStep, ShooterTutorialRushesInThenHolds) {
    HarnessOptions o;
    o.playerLevel = 2;
    BoardHarness h(StraightLevel(40.0f, 30), o);
    GameManager& gm = h.gm();
    EXPECT_FALSE(gm.gameIntro);
    EXPECT_NE(h.shooter().primaryBall->color, h.shooter().secondaryBall->color);
    ASSERT_TRUE(h.StepUntil([&] { return gm.initBoostCompleted; }, 2000));
    // One more frame lets the board settle after the frame that raised the flag, before the
    // reference distances are taken.
    h.Step();
    const auto d = h.Distances(0);
    const int n = gm.ballsOnPathCount[0];
    h.Step(60);
    EXPECT_EQ(h.Distances(0), d);
    // Equal counts show that spawning is held as well as movement.
    EXPECT_EQ(gm.ballsOnPathCount[0], n);
}

TEST(Input, TapOnThePlatformSwapsFromLevelTwoOn) {
    // Levels 1 and 5 lie on either side of the limit. Level 2 itself starts the shooter tutorial,
    // which would change how the board behaves.
    for (int level : {1, 5}) {
        HarnessOptions o;
        o.playerLevel = level;
        BoardHarness h(StraightLevel(), o);
        Shooter& s = h.shooter();
        Ball* primary = s.primaryBall;
        Ball* secondary = s.secondaryBall;
        const auto screen = h.ScreenOf(h.gm().shooterPlatforms[0]->trans->position());
        h.input().Tap(h.frame() + 1, screen);
        // Three frames take in the tap but end while the swap is still running, which is why
        // `isSwitching` is expected to be true below. The 20 further frames let it finish.
        h.Step(3);
        if (level == 1) {
            EXPECT_EQ(s.primaryBall, primary);
        } else {
            // Recreate: the old primary is parked, the reserve moves up, and a fresh reserve
            // comes from the pool: the lowest parked ball, which is the one just parked.
            EXPECT_EQ(s.primaryBall, secondary);
            EXPECT_EQ(s.secondaryBall, primary);
            EXPECT_FALSE(primary->inPool);
            EXPECT_TRUE(s.isSwitching);
            h.Step(20);
            EXPECT_FALSE(s.isSwitching);
            EXPECT_EQ(s.primaryBall->trans->localPosition(), Vector3::zero());
        }
        EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
    }
}

TEST(Input, TapOnTheOtherPlatformMovesTheShooterThere) {
    BoardHarness h(TwoTrackLevel());
    Shooter& s = h.shooter();
    Ball* primary = s.primaryBall;
    const Vector3 other = h.gm().shooterPlatforms[1]->trans->position();
    h.input().Tap(h.frame() + 1, h.ScreenOf(other));
    h.Step(3);
    EXPECT_EQ(s.currentPlaform, 1);
    // The shooter stands half a unit above its platform: platform 1 at (1.5, -0.5, 0) puts it at
    // (1.5, 0, 0), level with the board.
    EXPECT_EQ(s.trans->position(), other + Vector3(0, 0.5f, 0));
    EXPECT_EQ(s.primaryBall, primary);  // moving is not swapping
    // An aim alpha of 0.5 marks the platform in use; the idle one is drawn at 0.2.
    EXPECT_FLOAT_EQ(h.gm().shooterPlatforms[1]->aimSR->color.a, 0.5f);
}

TEST(Input, DragOnTheBoardAimsButATouchFromThePlatformNeverDoes) {
    BoardHarness h(StraightLevel());
    GameManager& gm = h.gm();
    Shooter& s = h.shooter();
    const Vector3 from = s.trans->position();
    // Four units sideways and one forward give a facing of 4 / sqrt(17), about 0.97 along x, which
    // clears the 0.9 checked below. The drag then moves only along z, so the finger's x stays
    // comparable with the target throughout.
    const Vector3 target(from.x + 4.0f, 0.0f, from.z + 1.0f);
    h.input().Drag(h.frame() + 1, h.ScreenOf(target), h.ScreenOf(target + Vector3(0, 0, 1)), 3);
    // Two frames stop in the middle of the drag, while the finger is still down; the five stepped
    // later carry it past the release.
    h.Step(2);
    EXPECT_EQ(gm.fingerState, GameManager::FingerState::Hold);
    EXPECT_NEAR(gm.fingerWorldPosition.x, target.x, 0.05f);
    EXPECT_EQ(gm.fingerWorldPosition.y, 0.0f);
    const Vector3 facing = s.trans->forward();
    EXPECT_GT(facing.x, 0.9f);
    h.Step(5);
    EXPECT_EQ(gm.fingerState, GameManager::FingerState::Off);

    // Down on the platform, dragged away and released: no aim at all.
    const auto rotation = s.trans->rotation();
    const auto platform = h.ScreenOf(gm.shooterPlatforms[0]->trans->position());
    h.input().Drag(h.frame() + 1, platform, h.ScreenOf(Vector3(from.x - 5.0f, 0, 3.0f)), 4);
    h.Step(8);
    EXPECT_EQ(s.trans->rotation(), rotation);
}

TEST(Input, ATouchTakenByABoardButtonIsIgnoredUntilReleased) {
    BoardHarness h(StraightLevel());
    GameManager& gm = h.gm();
    Shooter& s = h.shooter();
    // Set by hand in place of a real button press, before the touch begins.
    gm.uiBtnPressed = true;
    const auto rotation = s.trans->rotation();
    const Vector3 target = s.trans->position() + Vector3(3.0f, 0, 2.0f);
    h.input().Drag(h.frame() + 1, h.ScreenOf(target), h.ScreenOf(target + Vector3(1, 0, 0)), 3);
    h.Step(3);
    EXPECT_TRUE(gm.uiBtnPressed);
    EXPECT_EQ(s.trans->rotation(), rotation);
    // The release falls within these frames. It clears the flag but must not turn the shooter
    // either, hence the second rotation check.
    h.Step(3);
    EXPECT_FALSE(gm.uiBtnPressed);
    EXPECT_EQ(s.trans->rotation(), rotation);
}

TEST(AppEvents, LeavingTheAppAppliesThePotentialLifeRule) {
    // Declared before the harness, which gets a pointer to it, so that it outlives the board.
    struct Life : BoardServices {
        int calls = 0;
        void LosePotentialLife() override { ++calls; }
    } life;
    HarnessOptions o;
    o.services = &life;
    BoardHarness h(StraightLevel(), o);
    // All four events are queued before any frame runs, so each offset counts from the same frame.
    // Only the pause and the loss of focus may call the hook; coming back must not, which makes 2
    // calls out of 4 events.
    h.input().Pause(h.frame() + 1, true);
    h.input().Pause(h.frame() + 3, false);
    h.input().Focus(h.frame() + 4, false);
    h.input().Focus(h.frame() + 5, true);
    h.Step(6);
    EXPECT_EQ(life.calls, 2);
}

TEST(AppEvents, WithoutAHookThePlayerRecordMarksTheLevelGivenUp) {
    BoardHarness h(StraightLevel());
    // The record has to start at 0, or the 5 found afterwards would not prove that losing focus
    // wrote it.
    ASSERT_EQ(SaveManager::playerData->levelGivenUp, 0);
    h.input().Focus(h.frame() + 1, false);
    h.Step(2);
    EXPECT_EQ(SaveManager::playerData->levelGivenUp, 5);
    EXPECT_NE(engine::Preferences::Get().GetString("playerdata").find("\"levelGivenUp\":5"),
              std::string::npos);
}

}  // namespace
}  // namespace pellix::testing_board
