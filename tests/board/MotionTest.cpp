// Chain motion: speed zones, pusher and carried moves, still / rolling-back / recoiling
// segments, drawing on the track and the exit check.
#include <gtest/gtest.h>

#include <cmath>

#include "balls/BallPool.h"
#include "board/harness/BoardHarness.h"
#include "difficulty/RatePerformance.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

using Speed = GameManager::Speed;
constexpr float kEps = 1e-4f;
constexpr float kDt = 1.0f / 60.0f;

// A hand-made chain on a straight track: balls at the given distances (index 0 first) with the
// given colours, counted like spawned balls. The spawner is switched off (budget spent).
struct Chain {
    BoardHarness& h;
    explicit Chain(BoardHarness& harness) : h(harness) {
        GameManager& gm = h.gm();
        gm._GameData.ballInitiated = gm._ballTargets;
        gm.consecutiveCount.assign(gm.consecutiveCount.size(), 100);
        // Past the entry rush: chains in the middle stretch crawl at the normal speed.
        gm.initBoostCompleted = true;
    }
    Ball* Add(int p, float d, int colour) {
        GameManager& gm = h.gm();
        Ball* b = gm._BallPool->GetBallFromPool();
        b->SetColor(colour);
        b->onPath = true;
        b->pathId = p;
        b->distanceTravelled = d;
        gm.ballsOnPath[p].push_back(b);
        gm.ballsOnPathCount[p] += 1;
        gm.AddColorCount(b);
        b->Move();
        return b;
    }
    // Takes the ball at index i out as a destruction would, and opens the gap.
    void Destroy(int p, int i) {
        GameManager& gm = h.gm();
        Ball* b = gm.ballsOnPath[p][i];
        gm.ballsOnPath[p].erase(gm.ballsOnPath[p].begin() + i);
        gm.ballsOnPathCount[p] -= 1;
        gm.RemoveColorCount(b);
        gm._BallPool->PutBallBackToPool(b);
        gm.CheckBallAboveDestroy(p, i);
    }
};

// 0 0 1 [3] 1 2 2: taking out the 3 leaves two 1s facing each other: a roll-back that makes
// no match when it arrives.
constexpr int kNoMatch[7] = {0, 0, 1, 3, 1, 2, 2};

BoardHarness MakeStill(float length = 40.0f) {
    return BoardHarness(StraightLevel(length, 30));
}

TEST(SpeedZones, ZoneOfTheLeadingBallPicksTheSpeed) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    const float L = gm._Paths[0].Length();  // 40; zones at 0.3 L = 12 and 0.8 L = 32
    struct Case {
        float d;
        bool rushOver;
        Speed expected;
    };
    const Case cases[] = {
        {0.0f, false, Speed::Start},   {11.9f, false, Speed::Start}, {11.9f, true, Speed::Fast},
        {12.0f, false, Speed::Normal}, {31.9f, true, Speed::Normal}, {32.0f, true, Speed::Slow},
        {39.0f, false, Speed::Slow},
    };
    ASSERT_NEAR(L, 40.0f, 1e-3f);
    for (const Case& c : cases) {
        gm.initBoostCompleted = c.rushOver;
        gm.AdjustSpeed(c.d, 0);
        EXPECT_FLOAT_EQ(gm.speed[0], gm.SpeedValue(c.expected)) << "d " << c.d;
    }
    // Reaching the normal zone ends the rush for the whole level.
    gm.initBoostCompleted = false;
    gm.AdjustSpeed(20.0f, 0);
    EXPECT_TRUE(gm.initBoostCompleted);
    gm.AdjustSpeed(1.0f, 0);
    EXPECT_FLOAT_EQ(gm.speed[0], 2.2f);
}

TEST(SpeedZones, AChainPushedBackIntoTheFirstZoneReturnsAtFastSpeed) {
    BoardHarness h(StraightLevel(40.0f, 30));
    GameManager& gm = h.gm();
    ASSERT_TRUE(h.StepUntil([&] { return gm.initBoostCompleted; }, 3000));
    EXPECT_FLOAT_EQ(gm.speed[0], 0.5f);
    gm.pathReversing[0] = true;  // a reverse effect pushes the chain back
    ASSERT_TRUE(
        h.StepUntil([&] { return gm.ballsOnPath[0].back()->distanceTravelled < 11.0f; }, 3000));
    gm.pathReversing[0] = false;
    h.Step();
    EXPECT_FLOAT_EQ(gm.speed[0], gm.SpeedValue(Speed::Fast));
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Motion, PusherMovesByTheTrackSpeedAndCarriesTheOthers) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    Ball* a = c.Add(0, 15.0f, 0);
    Ball* b = c.Add(0, 15.5f, 1);
    Ball* d = c.Add(0, 16.0f, 2);
    struct Case {
        bool reversed, slowed, frozen;
        float expected;  // move of the pusher this frame
    };
    const float v = 0.5f;
    const Case cases[] = {{false, false, false, v * kDt},
                          {true, false, false, -0.6f * kDt},
                          {false, true, false, v * kDt * 0.3f},
                          {false, false, true, 0.0f}};
    for (const Case& k : cases) {
        gm.speed[0] = v;
        gm.pathReversing[0] = k.reversed;
        gm.pathsSlowed = k.slowed;
        gm.pathsFrozen = k.frozen;
        const float before = a->distanceTravelled;
        a->ActiveBallMove();
        b->PassiveBallMove(a, nullptr);
        d->PassiveBallMove(b, a);
        EXPECT_NEAR(a->distanceTravelled - before, k.expected, kEps);
        if (!k.reversed) {
            EXPECT_NEAR(b->distanceTravelled, a->distanceTravelled + 0.5f, kEps);
            EXPECT_NEAR(d->distanceTravelled, a->distanceTravelled + 1.0f, kEps);
        }
    }
}

TEST(Segments, DifferentColoursAcrossAGapLeaveTheFrontSegmentStill) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    for (int i = 0; i < 6; ++i)
        c.Add(0, 15.0f + 0.5f * i, i < 3 ? 0 : 1);
    c.Destroy(0, 2);  // colours 0 | 1 face each other across the gap
    Ball* front = gm.ballsOnPath[0][2];
    EXPECT_TRUE(front->isStill);
    EXPECT_FALSE(front->isFirstRollingBack);
    const float frontAt = front->distanceTravelled;
    h.Step(5);
    EXPECT_FLOAT_EQ(front->distanceTravelled, frontAt);
    // The pusher catches up, touches and carries the still segment again.
    ASSERT_TRUE(h.StepUntil([&] { return !front->isStill; }, 600));
    EXPECT_NEAR(front->distanceTravelled - gm.ballsOnPath[0][1]->distanceTravelled, 0.5f, kEps);
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Segments, SameColoursRollBackRecoilAndStop) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    for (int i = 0; i < 7; ++i)
        c.Add(0, 15.0f + 0.5f * i, kNoMatch[i]);
    c.Destroy(0, 3);  // 0 0 1 | 1 2 2: the front rolls back
    Ball* head = gm.ballsOnPath[0][3];
    EXPECT_TRUE(head->isFirstRollingBack);
    for (size_t i = 3; i < 6; ++i)
        EXPECT_TRUE(gm.ballsOnPath[0][i]->isRollingBack);
    ASSERT_TRUE(h.StepUntil([&] { return head->isRecoiling; }, 120));
    // On arrival the front touches the back, and the knock-back runs down to index 0.
    EXPECT_NEAR(head->distanceTravelled - gm.ballsOnPath[0][2]->distanceTravelled, 0.5f, kEps);
    EXPECT_TRUE(gm.ballsOnPath[0][0]->isFirstRecoilingBack);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_TRUE(gm.ballsOnPath[0][i]->isRecoiling) << i;
    // The knock-back eases from the recoil speed to the track speed over 0.65 s, then ends.
    const float startAt = gm.ballsOnPath[0][0]->distanceTravelled;
    h.Step(10);
    EXPECT_LT(gm.ballsOnPath[0][0]->distanceTravelled, startAt);
    ASSERT_TRUE(h.StepUntil([&] { return !gm.ballsOnPath[0][0]->isRecoiling; }, 60));
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Segments, FrozenTracksStillRollBackAndRecoil) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    for (int i = 0; i < 7; ++i)
        c.Add(0, 15.0f + 0.5f * i, kNoMatch[i]);
    gm.pathsFrozen = true;
    c.Destroy(0, 3);
    Ball* pusher = gm.ballsOnPath[0][0];
    const float pusherAt = pusher->distanceTravelled;
    Ball* head = gm.ballsOnPath[0][3];
    ASSERT_TRUE(h.StepUntil([&] { return head->isRecoiling; }, 120));
    // The pusher waited while the front rolled back; then the knock-back moves it.
    EXPECT_FLOAT_EQ(pusher->distanceTravelled, pusherAt);
    ASSERT_TRUE(h.StepUntil([&] { return !pusher->isRecoiling; }, 120));
    EXPECT_LT(pusher->distanceTravelled, pusherAt);
    const float afterRecoil = pusher->distanceTravelled;
    h.Step(10);
    EXPECT_FLOAT_EQ(pusher->distanceTravelled, afterRecoil);
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Segments, AStillSegmentOnAReversedTrackDriftsBack) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    for (int i = 0; i < 6; ++i)
        c.Add(0, 15.0f + 0.5f * i, i < 3 ? 0 : 1);
    c.Destroy(0, 2);
    gm.pathReversing[0] = true;
    Ball* still = gm.ballsOnPath[0][2];
    Ball* ahead = gm.ballsOnPath[0][3];
    ASSERT_TRUE(still->isStill);
    const float at = still->distanceTravelled;
    h.Step(6);
    EXPECT_NEAR(still->distanceTravelled, at - 6 * 0.6f * kDt, 1e-3f);
    EXPECT_NEAR(ahead->distanceTravelled - still->distanceTravelled, 0.5f, kEps);
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Segments, AKnockBackHandedDownStopsAtTheRearOfTheSegmentBehind) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    // Three segments: [0, 1] [2, 3] (still) [4, 5, 6] (leading a knock-back).
    const float at[] = {12.0f, 12.5f, 15.0f, 15.5f, 18.0f, 18.5f, 19.0f};
    for (float d : at)
        c.Add(0, d, 0);
    auto& chain = gm.ballsOnPath[0];
    chain[2]->isStill = true;
    chain[4]->Recoil(true);
    chain[5]->Recoil(false);
    chain[6]->Recoil(false);
    chain[4]->tRecoil = 0.4f;
    gm.SpreadRecoilDown(chain[4], 0.4f);
    // Ball 3 is carried, ball 2 (still) takes the lead with the time left; 0 and 1 are untouched.
    EXPECT_TRUE(chain[3]->isRecoiling);
    EXPECT_FALSE(chain[3]->isFirstRecoilingBack);
    EXPECT_TRUE(chain[2]->isFirstRecoilingBack);
    EXPECT_FALSE(chain[2]->isStill);
    EXPECT_FLOAT_EQ(chain[2]->tRecoil, 0.4f);
    EXPECT_FALSE(chain[1]->isRecoiling);
    EXPECT_FALSE(chain[0]->isRecoiling);

    // StartRecoil at a segment head: the balls ahead follow, the ones behind down to the next
    // head are carried, and that head leads.
    for (Ball* b : chain)
        b->isRecoiling = b->isFirstRecoilingBack = b->isStill = false;
    chain[2]->isStill = true;
    gm.StartRecoil(chain[4]);
    EXPECT_TRUE(chain[5]->isRecoiling && chain[6]->isRecoiling);
    EXPECT_TRUE(chain[4]->isRecoiling && !chain[4]->isFirstRecoilingBack);
    EXPECT_TRUE(chain[3]->isRecoiling && !chain[3]->isFirstRecoilingBack);
    EXPECT_TRUE(chain[2]->isFirstRecoilingBack);
    EXPECT_FALSE(chain[1]->isRecoiling);
    EXPECT_FLOAT_EQ(chain[2]->recoilSpeed, gm.recoilSpeed);
}

TEST(Segments, GapAtTheEntranceFreezesThePusherOnceWhileBallsAreToCome) {
    BoardHarness h = MakeStill();
    GameManager& gm = h.gm();
    Chain c(h);
    for (int i = 0; i < 3; ++i)
        c.Add(0, 15.0f + 0.5f * i, 0);
    gm._GameData.ballInitiated = gm._ballTargets - 1;  // more balls are coming
    c.Destroy(0, 0);
    Ball* f = gm.ballsOnPath[0][0];
    EXPECT_TRUE(f->activeBallFreezeThisFrame);
    EXPECT_TRUE(f->isStill);
    // All balls in: the new rear ball is not held back; its next push moves it on.
    gm._GameData.ballInitiated = gm._ballTargets;
    c.Destroy(0, 0);
    Ball* rear = gm.ballsOnPath[0][0];
    EXPECT_FALSE(rear->activeBallFreezeThisFrame);
    const float at = rear->distanceTravelled;
    h.Step();
    EXPECT_FALSE(rear->isStill);
    EXPECT_GT(rear->distanceTravelled, at);
}

TEST(Drawing, BridgeHeightUnlessNearerATunnel) {
    LevelData level = StraightLevel(40.0f, 30);
    level.crosses1 = {20.0f, 10.0f, 10.6f, 30.0f};  // tunnels 20, 10.6; bridges 10, 30
    BoardHarness h(level);
    Chain c(h);
    Ball* b = c.Add(0, 1.0f, 0);
    struct Case {
        float d;
        float y;
    };
    const Case cases[] = {
        {9.5f, 2.0f},    // within one unit of bridge 10
        {8.9f, 0.0f},    // outside
        {10.35f, 0.0f},  // 0.35 from the bridge, 0.25 from tunnel 10.6: drawn low
        {10.2f, 2.0f},   // nearer the bridge
        {30.99f, 2.0f}, {31.0f, 0.0f},
    };
    for (const Case& k : cases) {
        b->distanceTravelled = k.d;
        b->Move();
        EXPECT_NEAR(b->trans->position().y, k.y, kEps) << k.d;
        EXPECT_NEAR(b->shadowTrans->position().y, k.y, kEps) << k.d;
        EXPECT_NEAR(b->position.y, 0.0f, kEps);
        EXPECT_NEAR(b->trans->position().x, k.d, 1e-3f);
    }
}

TEST(Drawing, BallsBehindTheEntranceAreHidden) {
    BoardHarness h = MakeStill();
    Chain c(h);
    Ball* b = c.Add(0, 1.0f, 0);
    b->distanceTravelled = -0.2f;
    b->Move();
    EXPECT_FALSE(b->isVisible);
    EXPECT_FALSE(b->meshRenderer->enabled());
    b->distanceTravelled = 0.0f;
    b->Move();
    EXPECT_FALSE(b->isVisible);  // shown only once the distance is positive
    b->distanceTravelled = 0.01f;
    b->Move();
    EXPECT_TRUE(b->isVisible);
    EXPECT_TRUE(b->meshRenderer->enabled());
}

TEST(Drawing, RollingTurnsTheBallAboutAnAxisAcrossItsPath) {
    BoardHarness h = MakeStill();
    Chain c(h);
    Ball* b = c.Add(0, 3.0f, 0);
    const auto before = b->trans->rotation();
    b->distanceTravelled += 0.05f;
    b->Move();
    EXPECT_NEAR(b->velocity.x, 0.1f, kEps);
    // Moving along +x: the axis is (x) cross (up) = -z.
    EXPECT_NEAR(b->rotationAxis.z, 1.0f * (engine::Vector3::Cross({1, 0, 0}, {0, 1, 0}).z), kEps);
    EXPECT_NE(b->trans->rotation(), before);
    EXPECT_EQ(b->posLastFrame, b->position);
}

TEST(Drawing, RollingTurnMatchesTheAngleAxisRule) {
    BoardHarness h = MakeStill();
    Chain c(h);
    Ball* b = c.Add(0, 3.0f, 0);
    for (float step : {0.001f, 0.01f, 0.05f, 0.3f, 1.0f, 3.0f}) {
        const engine::Quaternion before = b->trans->localRotation();
        b->distanceTravelled += step;
        b->Move();
        const float speed = b->velocity.magnitude();
        const float turn = -57.29578f * std::sin(speed * 0.5f * 3.1415927f);
        const engine::Quaternion expected =
            (engine::Quaternion::AngleAxis(turn, b->rotationAxis) * before).normalized();
        const engine::Quaternion got = b->trans->localRotation();
        EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(got, expected)), 1.0f, 1e-6f) << step;
    }
}

TEST(Exit, LossFiresPastLengthMinusThreeTenthsOfADiameter) {
    BoardHarness h = MakeStill(20.0f);
    GameManager& gm = h.gm();
    Chain c(h);
    Ball* lead = c.Add(0, 10.0f, 0);
    const float threshold = 20.0f - 0.3f * 0.5f;
    lead->distanceTravelled = threshold - 0.01f;
    gm.CheckFurthestBall(lead);
    EXPECT_FALSE(gm.gameLost);
    EXPECT_NEAR(gm.ratePerformance->furthestDistance, threshold - 0.01f, kEps);
    lead->distanceTravelled = threshold + 0.01f;
    gm.CheckFurthestBall(lead);
    EXPECT_TRUE(gm.gameLost);
}

TEST(Exit, TheBoardFreezesOnceAChainReachesItsExit) {
    BoardHarness h(StraightLevel(12.0f, 40));
    GameManager& gm = h.gm();
    ASSERT_TRUE(h.StepUntil([&] { return gm.gameLost; }, 20000));
    const float L = gm._Paths[0].Length();
    EXPECT_GT(gm.ballsOnPath[0].back()->distanceTravelled, L - 0.15f);
    const auto frozen = h.Distances(0);
    h.Step(30);
    EXPECT_EQ(h.Distances(0), frozen);
    EXPECT_EQ(gm.loseCalls, 1);
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Exit, AButterflyAtTheExitFliesHomeInsteadOfLosing) {
    LevelData level = StraightLevel(20.0f, 30);
    level.gameModeId = 1;
    level.butterflyIndexes = {5, 6};
    BoardHarness h(level);
    GameManager& gm = h.gm();
    Chain c(h);
    // A second one further back can still be released, so the level goes on.
    Ball* behind = c.Add(0, 10.0f, -1);
    behind->type = BallType::Butterfly;
    Ball* fly = c.Add(0, 19.95f, -1);
    fly->type = BallType::Butterfly;
    gm.CheckFurthestBall(fly);
    EXPECT_FALSE(gm.gameLost);
    EXPECT_TRUE(fly->inPool);
    EXPECT_EQ(gm.ballsOnPathCount[0], 1);
    // It reaches the counter at the end of its flight across the screen.
    EXPECT_EQ(gm.butterflyReached, 0);
    EXPECT_TRUE(h.StepUntil([&] { return gm.butterflyReached == 1; }, 600));
}

TEST(Exit, AReleasedButterflyAcceleratesToTheExitAndDisappears) {
    BoardHarness h = MakeStill(20.0f);
    Chain c(h);
    Ball* fly = c.Add(0, 18.0f, 0);
    fly->isButterflying = true;
    fly->butterflySpeed = 1.0f;
    fly->ActiveBallMove();
    EXPECT_NEAR(fly->butterflySpeed, 1.0f + 4.0f * kDt, kEps);
    EXPECT_NEAR(fly->distanceTravelled, 18.0f + (1.0f + 4.0f * kDt) * kDt, kEps);
    fly->distanceTravelled = 19.99f;
    fly->butterflySpeed = 5.0f;
    fly->PassiveBallMove(fly, nullptr);  // a carried butterfly flies on its own too
    EXPECT_GT(fly->distanceTravelled, 20.0f);
    EXPECT_FALSE(fly->isVisible);
}

TEST(Difficulty, GradeShapesRulesAndSpeeds) {
    struct Case {
        int r;
        float fast, normal;
        int min, max, colours;
        float vNormal, vFast, vRoll, vRecoil;
    };
    // Level: fast 0.3, normal 0.8, runs 2..4, four colours.
    const Case cases[] = {
        {0, 0.3f, 0.8f, 2, 4, 4, 0.5f, 2.2f, 3.0f, -2.5f},
        {2, 0.42f, 0.88f, 2, 4, 4, 0.56f, 2.5f, 3.4f, -2.7f},
        {3, 0.48f, 0.92f, 1, 3, 4, 0.59f, 2.65f, 3.6f, -2.8f},
        {4, 0.54f, 0.95f, 1, 3, 5, 0.62f, 2.8f, 3.8f, -2.9f},
    };
    for (const Case& c : cases) {
        HarnessOptions o;
        o.difficulty = c.r;
        BoardHarness h(StraightLevel(), o);
        const GameManager& gm = h.gm();
        EXPECT_NEAR(gm.fastSpeedPercent, c.fast, kEps) << c.r;
        EXPECT_NEAR(gm.normalSpeedPercent, c.normal, kEps) << c.r;
        EXPECT_EQ(gm.minConsecutive, c.min) << c.r;
        EXPECT_EQ(gm.maxConsecutive, c.max) << c.r;
        EXPECT_EQ(gm.colorCount, c.colours) << c.r;
        EXPECT_NEAR(gm.SpeedValue(Speed::Normal), c.vNormal, kEps);
        EXPECT_NEAR(gm.SpeedValue(Speed::Fast), c.vFast, kEps);
        // The level start copied the adjusted values.
        EXPECT_NEAR(gm.rollBackSpeed, c.vRoll, kEps);
        EXPECT_NEAR(gm.recoilSpeed, c.vRecoil, kEps);
    }
}

TEST(Difficulty, RemoteSpeedsWinOverTheTableAndBadTextIsIgnored) {
    HarnessOptions o;
    o.difficulty = 4;
    o.remote = {{"speed_normal", "0.9"}, {"speed_slow", "fast"}};
    BoardHarness h(StraightLevel(), o);
    EXPECT_FLOAT_EQ(h.gm().SpeedValue(Speed::Normal), 0.9f);
    EXPECT_FLOAT_EQ(h.gm().SpeedValue(Speed::Slow), 0.2f);
}

TEST(Difficulty, GradeRule) {
    struct Case {
        int before;
        float furthest, average, length;
        bool rewind, won;
        int after;
    };
    const Case cases[] = {
        {2, 60, 30, 100, false, true, 3},                                    // g = 55: comfortable
        {2, 80, 40, 100, false, true, 1},                                    // g = 73: close
        {4, 60, 30, 100, false, true, 4},                                    // capped
        {1, 60, 30, 100, false, false, 0}, {3, 10, 10, 100, true, true, 1},  // a bought continue
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RatePerformance::NextDifficulty(c.before, c.furthest, c.average, c.length,
                                                  c.rewind, c.won),
                  c.after);
    }
}

}  // namespace
}  // namespace pellix::testing_board
