// The drawn balls' roll done in batches as the chains move turns every ball exactly as rolling it
// where it moved does: same bits, on single cases, on groups some of whose balls leave early, and
// over a real board.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "balls/BallPool.h"
#include "balls/RollBatch.h"
#include "board/harness/BoardHarness.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

using engine::Quaternion;
using engine::Vector3;

void PushBits(std::vector<uint32_t>& out, const Quaternion& q) {
    for (float f : {q.x, q.y, q.z, q.w})
        out.push_back(std::bit_cast<uint32_t>(f));
}

void PushBits(std::vector<uint32_t>& out, const Vector3& v) {
    for (float f : {v.x, v.y, v.z})
        out.push_back(std::bit_cast<uint32_t>(f));
}

// What a roll leaves behind on a ball: its visual's orientation, its axis and velocity.
std::vector<uint32_t> RollState(const Ball& b) {
    std::vector<uint32_t> out;
    PushBits(out, b.trans->localRotation());
    PushBits(out, b.rotationAxis);
    PushBits(out, b.velocity);
    return out;
}

struct RollCase {
    const char* name;
    Vector3 step;        // this frame's move
    Vector3 again;       // a second move in the same step (zero: none)
    bool parkedMidStep;  // put back in the pool before the step ends
    bool batched;        // expected to be done side by side
};

// One chain ball per case and mode, turned from the same orientation by the same move.
std::vector<uint32_t> RollOnce(BoardHarness& h, const RollCase& c, bool gathered) {
    GameManager& gm = h.gm();
    Ball* b = gm._BallPool->GetBallFromPool();
    b->onPath = true;
    b->pathId = 0;
    b->distanceTravelled = 5.0f;
    gm.ballsOnPath[0].push_back(b);
    gm.ballsOnPathCount[0] += 1;
    b->trans->SetParent(gm.ballsOnPathContainer[0]);
    b->shadowTrans->SetParent(gm.ballsOnPathContainer[0]);
    b->Move();
    b->trans->SetLocalRotation(Quaternion::Euler(30.0f, 40.0f, 50.0f));
    const Vector3 at(5.0f, 0.0f, 5.0f);
    gm.rolls.enabled = gathered;
    {
        RollBatchScope step(gm.rolls, true);
        b->position = at;
        b->posLastFrame = at - c.step;
        b->Rotate();
        if (c.again != Vector3::zero()) {
            b->position = at + c.again;
            b->Rotate();
        }
        if (c.parkedMidStep) {
            gm.ballsOnPath[0].pop_back();
            gm.ballsOnPathCount[0] -= 1;
            gm._BallPool->PutBallBackToPool(b);
        }
    }
    gm.rolls.enabled = true;
    return RollState(*b);
}

TEST(BatchedRoll, EachCaseTurnsTheBallAsItsOwnRollDoes) {
    BoardHarness h(StraightLevel(40.0f, 30));
    GameManager& gm = h.gm();
    gm._GameData.ballInitiated = gm._ballTargets;
    ASSERT_TRUE(gm.spinDrawn);
    const float D = gm._BallPool->ballDiameter;
    const RollCase cases[] = {
        {"crawl along +x", {0.0001f, 0, 0}, {}, false, true},
        {"a chain's frame", {0.02f, 0, 0.013f}, {}, false, true},
        {"backwards through a bend", {-0.03f, 0, -0.04f}, {}, false, true},
        {"along -z only", {0, 0, -0.05f}, {}, false, true},
        {"the entry rush", {0.08f, 0, 0.06f}, {}, false, true},
        // |v| D pi past one radian: the ball's own code with the library sine
        {"faster than the series covers", {0.6f / D, 0, 0}, {}, false, false},
        {"standing still", {1e-6f, 0, 0}, {}, false, false},
        {"rolled twice in one step", {0.02f, 0, 0.01f}, {0.01f, 0, -0.03f}, false, true},
        {"parked before the step ends", {0.02f, 0, 0.01f}, {}, true, false},
    };
    for (const RollCase& c : cases) {
        const std::size_t before = gm.rolls.batched();
        const std::vector<uint32_t> gathered = RollOnce(h, c, true);
        const bool wasBatched = gm.rolls.batched() > before;
        const std::vector<uint32_t> alone = RollOnce(h, c, false);
        EXPECT_EQ(gathered, alone) << c.name;
        EXPECT_EQ(wasBatched, c.batched) << c.name;
        EXPECT_EQ(gm.rolls.pending(), 0u) << c.name;
    }
}

// Forty balls rolled in one step, more than a group holds: some rolled twice (their first roll
// is done early and leaves a hole in its group), one parked while its roll waits, the rest
// rolled in groups. Every ball ends as its own roll leaves it.
std::vector<uint32_t> RollForty(BoardHarness& h, bool gathered, std::size_t* batched) {
    GameManager& gm = h.gm();
    std::vector<Ball*> balls;
    for (int k = 0; k < 40; ++k) {
        Ball* b = gm._BallPool->GetBallFromPool();
        b->onPath = true;
        b->pathId = 0;
        b->distanceTravelled = 1.0f + 0.5f * float(k);
        gm.ballsOnPath[0].push_back(b);
        gm.ballsOnPathCount[0] += 1;
        b->trans->SetParent(gm.ballsOnPathContainer[0]);
        b->shadowTrans->SetParent(gm.ballsOnPathContainer[0]);
        b->Move();
        b->trans->SetLocalRotation(Quaternion::Euler(7.0f * float(k), 40.0f, 3.0f * float(k)));
        balls.push_back(b);
    }
    gm.rolls.enabled = gathered;
    const std::size_t before = gm.rolls.batched();
    {
        RollBatchScope step(gm.rolls, true);
        for (int k = 0; k < 40; ++k) {
            Ball* b = balls[size_t(k)];
            const Vector3 at(float(k), 0.0f, 5.0f);
            b->position = at;
            b->posLastFrame =
                at - Vector3(0.01f + 0.001f * float(k), 0.0f, 0.02f - 0.001f * float(k));
            b->Rotate();
        }
        for (int k : {5, 33}) {
            balls[size_t(k)]->position += Vector3(0.0f, 0.0f, 0.015f);
            balls[size_t(k)]->Rotate();
        }
        Ball* parked = balls[36];
        gm.ballsOnPath[0].erase(
            std::find(gm.ballsOnPath[0].begin(), gm.ballsOnPath[0].end(), parked));
        gm.ballsOnPathCount[0] -= 1;
        gm._BallPool->PutBallBackToPool(parked);
    }
    *batched = gm.rolls.batched() - before;
    EXPECT_EQ(gm.rolls.pending(), 0u);
    gm.rolls.enabled = true;
    std::vector<uint32_t> out;
    for (const Ball* b : balls) {
        const std::vector<uint32_t> st = RollState(*b);
        out.insert(out.end(), st.begin(), st.end());
    }
    for (Ball* b : balls) {
        if (b->inPool) continue;
        gm.ballsOnPath[0].erase(std::find(gm.ballsOnPath[0].begin(), gm.ballsOnPath[0].end(), b));
        gm.ballsOnPathCount[0] -= 1;
        gm._BallPool->PutBallBackToPool(b);
    }
    return out;
}

TEST(BatchedRoll, AGroupSomeOfWhoseBallsLeaveEarlyTurnsTheRestAsTheirOwnRolls) {
    BoardHarness h(StraightLevel(40.0f, 45));
    GameManager& gm = h.gm();
    gm._GameData.ballInitiated = gm._ballTargets;
    ASSERT_GE(gm._BallPool->poolBalls.size(), 40u);
    std::size_t batched = 0, alone = 0;
    const std::vector<uint32_t> gathered = RollForty(h, true, &batched);
    EXPECT_EQ(gathered, RollForty(h, false, &alone));
    // The first 32 go as their group fills, ball 5 among them, so its second roll joins the next
    // group; ball 33's first roll (in that group) is done on its own before its second, and
    // ball 36's when it is parked: 42 rolls, 40 of them side by side.
    EXPECT_EQ(batched, 40u);
    EXPECT_EQ(alone, 0u);
}

// Every pool ball's roll state after every frame of a board played with shots: two winding
// tracks with crossings (bends, bridges), both boosters in the chains, shots landing,
// inserting and knocking segments back.
struct Played {
    std::vector<uint32_t> states;
    int insertingFrames = 0;
    int recoilingFrames = 0;
    int boosterFrames = 0;
    std::size_t batched = 0;
};

Played Play(bool gathered) {
    HarnessOptions o;
    o.seed = 7;
    o.usingBooster1 = true;
    o.usingBooster2 = true;
    BoardHarness h(TwoTrackLevel(80), o);
    GameManager& gm = h.gm();
    gm.rolls.enabled = gathered;
    Played out;
    for (int f = 0; f < 1500 && !gm.gameLost && !gm.gameWon; ++f) {
        if (f % 37 == 0) {
            // Aim at the middle of one chain, the tracks in turn.
            const auto& chain = gm.ballsOnPath[(f / 37) % 2];
            if (!chain.empty()) {
                const Ball* target = chain[chain.size() / 2];
                h.input().Tap(h.frame() + 1, h.ScreenOf(target->position));
            }
        }
        h.Step();
        out.insertingFrames += gm.insertingShots.empty() ? 0 : 1;
        bool recoil = false, booster = false;
        for (const auto& chain : gm.ballsOnPath) {
            for (const Ball* b : chain) {
                recoil = recoil || b->isRecoiling;
                booster = booster || (b->isVisible &&
                                      (b->type == BallType::Paint || b->type == BallType::Tnt));
            }
        }
        out.recoilingFrames += recoil ? 1 : 0;
        out.boosterFrames += booster ? 1 : 0;
        for (const auto& ball : h.pool().poolBalls) {
            const std::vector<uint32_t> s = RollState(*ball);
            out.states.insert(out.states.end(), s.begin(), s.end());
        }
        EXPECT_EQ(gm.rolls.pending(), 0u);
    }
    out.batched = gm.rolls.batched();
    EXPECT_TRUE(h.failures().empty()) << h.failures().front();
    return out;
}

TEST(BatchedRoll, ARealBoardTurnsEveryBallAsTheBallsOwnRollDoes) {
    const Played gathered = Play(true);
    const Played alone = Play(false);
    ASSERT_EQ(gathered.states.size(), alone.states.size());
    const auto diff =
        std::mismatch(gathered.states.begin(), gathered.states.end(), alone.states.begin());
    EXPECT_TRUE(diff.first == gathered.states.end())
        << "first difference at word " << (diff.first - gathered.states.begin());
    // The board went through what the batch must get right, and the batch did the rolling.
    EXPECT_GT(gathered.insertingFrames, 0);
    EXPECT_GT(gathered.recoilingFrames, 0);
    EXPECT_GT(gathered.boosterFrames, 0);
    EXPECT_GT(gathered.batched, 10000u);
    EXPECT_EQ(alone.batched, 0u);
}

}  // namespace
}  // namespace pellix::testing_board
