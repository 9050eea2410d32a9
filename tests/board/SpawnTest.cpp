// Feeding the chains: pool sizing, the spawn decision and placement, ball kinds, colours, the
// shooter's colours and the colour counts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "settings/StaticData.h"

namespace pellix::testing_board {
namespace {

constexpr float kEps = 1e-4f;

// Moves the chain's entering ball far enough in for the next spawn, without frames.
void MakeRoomAtEntrance(GameManager& gm, int p) {
    if (gm.ballsOnPath[p].empty()) return;
    const float D = gm._BallPool->ballDiameter;
    // Moving the whole chain by one diameter keeps the gaps between its balls. A ball that entered
    // at 0 ends at D, past the half diameter a moving chain needs before the next spawn.
    for (Ball* b : gm.ballsOnPath[p])
        b->distanceTravelled += D;
}

// The pool takes the smaller of two numbers, the places on the track (rounded up) and the balls to
// spawn, and adds five. The two cases let each number be the smaller one in turn.
TEST(BallPool, SizedByTrackLengthOrBallTargetPlusFive) {
    {
        // 20 / 0.5 = 40 places on the track, 30 balls to spawn: 30 + 5.
        BoardHarness h(StraightLevel(20.0f, 30));
        EXPECT_EQ(h.pool().poolSize, 35);
    }
    {
        // 10.2 / 0.5 rounds up to 21 places, fewer than the 50 balls: 21 + 5.
        BoardHarness h(StraightLevel(10.2f, 50));
        EXPECT_EQ(h.pool().poolSize, 26);
        EXPECT_EQ(static_cast<int>(h.pool().poolBalls.size()), 26);
    }
}

TEST(BallPool, GrowsByOneWhenEveryBallIsOut) {
    BoardHarness h(StraightLevel(10.2f, 50));
    BallPool& pool = h.pool();
    const int before = pool.poolSize;
    std::vector<Ball*> taken;
    // The loop ends on ParkedCount and not on poolSize, because balls that are already out, such
    // as those in the shooter, cannot be taken again.
    while (pool.ParkedCount() > 0)
        taken.push_back(pool.GetBallFromPool());
    Ball* extra = pool.GetBallFromPool();
    // Ids run from 0 to before - 1, so the ball added by growing gets the old size as its id.
    EXPECT_EQ(extra->id, before);
    EXPECT_EQ(pool.poolSize, before + 1);
    EXPECT_FALSE(extra->inPool);
    EXPECT_TRUE(extra->isVisible);
    // Parking resets the ball; the lowest parked id is handed out first.
    pool.PutBallBackToPool(taken[3]);
    EXPECT_TRUE(taken[3]->inPool);
    EXPECT_FALSE(taken[3]->isVisible);
    // This is the only parked ball now, so the pool has to hand it out again rather than grow a
    // second time.
    EXPECT_EQ(pool.GetBallFromPool(), taken[3]);
}

TEST(Spawning, FirstBallAtZeroThenTouchingOnceHalfADiameterIn) {
    BoardHarness h(StraightLevel());
    GameManager& gm = h.gm();
    const float D = gm._BallPool->ballDiameter;
    // Both outputs start at values the first call must not leave behind, so the checks below fail
    // unless ShouldInstiateNewBalls writes them.
    float entry = -1.0f;
    bool checkRollback = true;
    ASSERT_TRUE(gm.ShouldInstiateNewBalls(0, entry, checkRollback));
    EXPECT_FLOAT_EQ(entry, 0.0f);
    EXPECT_FALSE(checkRollback);
    gm.InstantiateNewBalls();
    ASSERT_EQ(gm.ballsOnPathCount[0], 1);
    Ball* first = gm.ballsOnPath[0][0];
    EXPECT_FLOAT_EQ(first->distanceTravelled, 0.0f);

    first->distanceTravelled = D * 0.5f;  // not yet more than half a diameter in
    EXPECT_FALSE(gm.ShouldInstiateNewBalls(0, entry, checkRollback));
    first->distanceTravelled = D * 0.5f + 0.01f;
    ASSERT_TRUE(gm.ShouldInstiateNewBalls(0, entry, checkRollback));
    // The new ball goes one diameter behind the first: with D = 0.5 the first is at 0.26, so the
    // entry is 0.26 - 0.5 = -0.24.
    EXPECT_NEAR(entry, 0.01f - D * 0.5f, kEps);

    // A still first ball: the new one enters at 0, away from it, and the roll-back is asked.
    first->isStill = true;
    // 1.2 is more than a diameter of 0.5, so a ball placed at 0 does not overlap the still one.
    first->distanceTravelled = 1.2f;
    ASSERT_TRUE(gm.ShouldInstiateNewBalls(0, entry, checkRollback));
    EXPECT_FLOAT_EQ(entry, 0.0f);
    EXPECT_TRUE(checkRollback);
    // Less than a diameter in there is no room at 0: it enters touching instead.
    first->isStill = false;
    first->isRecoiling = true;
    // Here 0.4 - 0.5 puts the entry at -0.1. A recoiling first ball asks for the roll-back just as
    // a still one does.
    first->distanceTravelled = 0.4f;
    ASSERT_TRUE(gm.ShouldInstiateNewBalls(0, entry, checkRollback));
    EXPECT_NEAR(entry, 0.4f - D, kEps);
    EXPECT_TRUE(checkRollback);
}

TEST(Spawning, ChainsEnterTouchingDuringTheRush) {
    BoardHarness h(StraightLevel(20.0f, 30));
    h.Step(20);
    const auto d = h.Distances(0);
    // Fatal, because on a shorter chain the loop below would compare few pairs or none and still
    // pass.
    ASSERT_GE(d.size(), 5u);
    for (size_t i = 1; i < d.size(); ++i)
        EXPECT_NEAR(d[i] - d[i - 1], 0.5f, kEps);
    // The streamed failures()[0] is evaluated only when the expectation fails, so an empty list is
    // never indexed.
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Spawning, BudgetGrowsUntilTheLastRunIsComplete) {
    LevelData level = StraightLevel(40.0f, 4);
    level.minConsecutive = 3;
    level.maxConsecutive = 3;
    BoardHarness h(level);
    GameManager& gm = h.gm();
    // Twenty calls are far more than the six balls expected, which shows that spawning stops once
    // the last run is complete.
    for (int i = 0; i < 20; ++i) {
        gm.InstantiateNewBalls();
        MakeRoomAtEntrance(gm, 0);
    }
    // Runs are exactly three long, so the fourth ball needs two more to finish its run.
    EXPECT_EQ(gm._GameData.ballInitiated, 6);
    EXPECT_EQ(gm._ballTargets, 6);
    EXPECT_EQ(gm._ballsLeft, 6);
    EXPECT_EQ(gm.ballsOnPathCount[0], 6);
}

TEST(Spawning, TimerModeNeverRunsOutOfBalls) {
    LevelData level = StraightLevel(200.0f, 5);
    level.gameModeId = 2;
    level.secondsTimer = 60;
    BoardHarness h(level);
    GameManager& gm = h.gm();
    // Forty calls against a target of five: each one must still spawn a ball, and the target
    // itself must stay at five instead of growing as it does when a run is completed.
    for (int i = 0; i < 40; ++i) {
        gm.InstantiateNewBalls();
        MakeRoomAtEntrance(gm, 0);
    }
    EXPECT_EQ(gm._GameData.ballInitiated, 40);
    EXPECT_EQ(gm._ballTargets, 5);
}

TEST(Spawning, BoosterOrdinalsCountOverBothTracks) {
    HarnessOptions o;
    o.usingBooster1 = true;
    o.usingBooster2 = true;
    BoardHarness h(TwoTrackLevel(60), o);
    GameManager& gm = h.gm();
    // Each call spawns one ball on track 0, then one on track 1: odd ordinals go to track 0.
    for (int i = 0; i < 12; ++i) {
        gm.InstantiateNewBalls();
        MakeRoomAtEntrance(gm, 0);
        MakeRoomAtEntrance(gm, 1);
    }
    ASSERT_EQ(gm._GameData.ballInitiated, 24);
    std::map<BallType, std::vector<std::pair<int, int>>> found;  // kind -> (track, spawn rank)
    for (int p = 0; p < 2; ++p) {
        const auto& chain = gm.ballsOnPath[p];
        const int n = static_cast<int>(chain.size());
        // Index 0 entered last, so n - i turns an index into the order of entry: in a chain of 12,
        // index 7 is the 5th ball to enter.
        for (int i = 0; i < n; ++i)
            found[chain[i]->type].push_back({p, n - i});
    }
    // The 9th ball is track 0's 5th, the 16th is track 1's 8th.
    ASSERT_EQ(found[BallType::Tnt].size(), 1u);
    EXPECT_EQ(found[BallType::Tnt][0], std::make_pair(0, 5));
    ASSERT_EQ(found[BallType::Paint].size(), 1u);
    EXPECT_EQ(found[BallType::Paint][0], std::make_pair(1, 8));
    // The booster flags are static and outlive the board, so they must be down once the two balls
    // have been placed.
    EXPECT_FALSE(StaticData::usingBooster1);
    EXPECT_FALSE(StaticData::usingBooster2);
    for (const auto& chain : gm.ballsOnPath) {
        for (const Ball* b : chain) {
            if (b->type != BallType::Tnt && b->type != BallType::Paint) continue;
            // Booster balls carry no colour, and their own mesh is switched off while Object3D is
            // set.
            EXPECT_EQ(b->color, -1);
            EXPECT_NE(b->Object3D, nullptr);
            EXPECT_FALSE(b->meshRenderer->enabled());
        }
    }
    EXPECT_TRUE(h.CheckInvariants().empty()) << h.CheckInvariants();
}

TEST(Spawning, ButterflyTutorialStartsWithThreeColourZeroBallsThenTheButterfly) {
    LevelData level = StraightLevel(40.0f, 30);
    level.gameModeId = 1;
    level.butterflyIndexes = {12, 20};
    HarnessOptions o;
    // The tutorial starts because the player level equals levelOfTutorialButterly; both are 6
    // here.
    o.playerLevel = 6;
    o.levelOfTutorialButterly = 6;
    BoardHarness h(level, o);
    GameManager& gm = h.gm();
    ASSERT_TRUE(gm.isButterflyTuto);
    // The tutorial replaces the level's first index, 12, with 4. The butterfly is thus the fourth
    // ball to enter, which is index 1 in a chain of five.
    EXPECT_EQ(gm.butterflyIndexes[0], 4);
    for (int i = 0; i < 5; ++i) {
        gm.InstantiateNewBalls();
        MakeRoomAtEntrance(gm, 0);
    }
    const auto& chain = gm.ballsOnPath[0];  // index 0 entered last
    ASSERT_EQ(chain.size(), 5u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(chain[4 - k]->color, 0) << k;
    EXPECT_EQ(chain[1]->type, BallType::Butterfly);
    EXPECT_EQ(chain[1]->color, -1);
    EXPECT_NE(chain[1]->butterfly, nullptr);
    EXPECT_EQ(gm.consecutiveCount[0], 1);  // the next coloured ball started a new run
    EXPECT_TRUE(h.CheckInvariants().empty()) << h.CheckInvariants();
}

TEST(Spawning, TheBallAfterAButterflyNeverRepeatsTheColourBeforeIt) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        LevelData level = StraightLevel(60.0f, 80);
        level.gameModeId = 1;
        level.colorCount = 3;
        level.minConsecutive = 1;
        level.maxConsecutive = 4;
        // Indexes 3, 7, 11 and so on up to 79 give twenty butterflies, with three other balls
        // between one and the next.
        for (int i = 3; i < 80; i += 4)
            level.butterflyIndexes.push_back(i);
        HarnessOptions o;
        o.seed = seed;
        BoardHarness h(level, o);
        GameManager& gm = h.gm();
        for (int i = 0; i < 80; ++i) {
            gm.InstantiateNewBalls();
            MakeRoomAtEntrance(gm, 0);
        }
        const auto& chain = gm.ballsOnPath[0];
        // The first and last balls are left out because both neighbours are read. Writing i + 1 <
        // size() also avoids the wrap-around that size() - 1 would give on an empty chain.
        for (size_t i = 1; i + 1 < chain.size(); ++i) {
            if (chain[i]->type != BallType::Butterfly) continue;
            // chain[i + 1] entered before the butterfly, chain[i - 1] after it.
            if (chain[i - 1]->type == BallType::Butterfly ||
                chain[i + 1]->type == BallType::Butterfly)
                continue;
            EXPECT_NE(chain[i - 1]->color, chain[i + 1]->color) << "seed " << seed << " at " << i;
        }
    }
}

// Colour runs (index 0 last) as (colour, length), in spawn order.
std::vector<std::pair<int, int>> Runs(const std::vector<Ball*>& chain) {
    // Walks the chain from the back because index 0 entered last. Colours {2, 2, 0, 1, 1} by index
    // give (1, 2), (0, 1), (2, 2).
    std::vector<std::pair<int, int>> runs;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Neighbouring runs of the same colour merge into one here, so a colour that is wrongly
        // repeated shows up as a run that is too long.
        if (!runs.empty() && runs.back().first == (*it)->color) {
            runs.back().second += 1;
        } else {
            runs.push_back({(*it)->color, 1});
        }
    }
    return runs;
}

TEST(Colours, RunLengthsStayBetweenMinAndMax) {
    struct Case {
        int playerLevel;
        int min, max;
    };
    // Each case gives player level, minimum and maximum. {1, 1} forces a new run at every ball,
    // and the last case, below level 3, also takes the fixed colour order checked further down.
    const Case cases[] = {{5, 2, 4}, {5, 1, 1}, {5, 3, 5}, {1, 2, 3}};
    for (const Case& c : cases) {
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            LevelData level = StraightLevel(100.0f, 120);
            level.minConsecutive = c.min;
            level.maxConsecutive = c.max;
            HarnessOptions o;
            o.seed = seed;
            o.playerLevel = c.playerLevel;
            BoardHarness h(level, o);
            GameManager& gm = h.gm();
            for (int i = 0; i < 120; ++i) {
                gm.InstantiateNewBalls();
                MakeRoomAtEntrance(gm, 0);
            }
            auto runs = Runs(gm.ballsOnPath[0]);
            runs.pop_back();  // the last run may still be growing
            for (size_t r = 0; r < runs.size(); ++r) {
                EXPECT_GE(runs[r].second, c.min) << "seed " << seed << " run " << r;
                EXPECT_LE(runs[r].second, c.max) << "seed " << seed << " run " << r;
            }
            if (c.playerLevel < 3) {
                // The first levels show colours 0, 1, 2, ... in order.
                for (size_t r = 0; r < runs.size(); ++r) {
                    // Colours wrap after four, so the fifth run is colour 0 again.
                    EXPECT_EQ(runs[r].first, static_cast<int>(r % 4)) << "seed " << seed;
                }
            }
        }
    }
}

TEST(Colours, OtherLevelsNeverExceedTheLongestRun) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        LevelData level = StraightLevel(100.0f, 150);
        level.minConsecutive = 1;
        level.maxConsecutive = 2;
        level.colorCount = 2;  // two colours: a run that ends must switch colour
        HarnessOptions o;
        o.seed = seed;
        BoardHarness h(level, o);
        GameManager& gm = h.gm();
        for (int i = 0; i < 150; ++i) {
            gm.InstantiateNewBalls();
            MakeRoomAtEntrance(gm, 0);
        }
        // If a run of 2 were followed by 1 more of the same colour, Runs would report 3 and break
        // the limit.
        for (const auto& run : Runs(gm.ballsOnPath[0]))
            EXPECT_LE(run.second, 2) << seed;
    }
}

TEST(Colours, SecondRunIsSteeredTowardsTheShooter) {
    BoardHarness h(StraightLevel(40.0f, 30));
    GameManager& gm = h.gm();
    Shooter& s = h.shooter();
    s.primaryBall->SetColor(1);
    s.secondaryBall->SetColor(3);
    struct Case {
        int last;
        int expected;
    };
    // Last colour = primary -> the secondary's colour; = secondary -> the primary's.
    for (const Case& c : {Case{1, 3}, Case{3, 1}}) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            // Several seeds must give the same answer, which shows that the colour is steered and
            // not drawn by luck.
            engine::Random::InitState(seed);
            // The state is set by hand: one run already started, and a count at maxConsecutive, so
            // that ChooseColor has to end this run and begin the second. It must be set again each
            // round because the call changes it.
            gm.spawnedColorId = 1;
            gm.lastColor[0] = c.last;
            gm.consecutiveCount[0] = gm.maxConsecutive;
            EXPECT_EQ(gm.ChooseColor(0), c.expected);
            EXPECT_EQ(gm.spawnedColorId, 3);  // 2 for the steered run, +1 as it starts
            EXPECT_EQ(gm.consecutiveCount[0], 1);
        }
    }
}

TEST(Colours, FirstRunMatchesAShooterBallOutsideTheFirstLevels) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        HarnessOptions o;
        o.seed = seed;
        BoardHarness h(StraightLevel(40.0f, 30), o);
        GameManager& gm = h.gm();
        // Both colours are read before the spawn, so the first ball is compared with what the
        // shooter held at that moment.
        const int p = h.shooter().primaryBall->color;
        const int s = h.shooter().secondaryBall->color;
        gm.InstantiateNewBalls();
        const int first = gm.ballsOnPath[0][0]->color;
        EXPECT_TRUE(first == p || first == s) << "seed " << seed;
        EXPECT_EQ(gm.spawnedColorId, 1);
    }
}

TEST(Colours, ShooterColourComesFromTheTracks) {
    HarnessOptions o;
    o.playerLevel = 1;  // first levels: never the same list position twice running
    BoardHarness h(StraightLevel(), o);
    GameManager& gm = h.gm();
    gm.colorsOnPaths = {2, 0};
    // -1 is not a colour, so the first draw cannot clash with it. With two entries in the list,
    // never repeating means the draws alternate.
    int last = -1;
    for (int i = 0; i < 50; ++i) {
        const int c = gm.GetShooterColor();
        EXPECT_TRUE(c == 2 || c == 0);
        EXPECT_NE(c, last);
        last = c;
    }
    // With a single entry the rule against repeats has to give way, and that entry is returned.
    gm.colorsOnPaths = {3};
    EXPECT_EQ(gm.GetShooterColor(), 3);
    // With no colours on the tracks the draw falls back to the level's whole range, from 0 up to
    // but not including colorCount.
    gm.colorsOnPaths.clear();
    for (int i = 0; i < 20; ++i) {
        const int c = gm.GetShooterColor();
        EXPECT_GE(c, 0);
        EXPECT_LT(c, gm.colorCount);
    }
}

TEST(Colours, ColourLeavingTheTracksIsReplacedInTheShooter) {
    BoardHarness h(StraightLevel(40.0f, 30));
    GameManager& gm = h.gm();
    Shooter& s = h.shooter();
    BallPool& pool = h.pool();
    // One ball of colour 3 on the track, the others 1.
    auto place = [&](int colour, float d) {
        // Does a spawn's bookkeeping by hand. The flag, the chain, its length and the colour count
        // must all be updated, or CheckInvariants at the end would report a mismatch. Balls are
        // appended at the back, so callers must pass rising distances.
        Ball* b = pool.GetBallFromPool();
        b->SetColor(colour);
        b->onPath = true;
        b->distanceTravelled = d;
        b->pathId = 0;
        gm.ballsOnPath[0].push_back(b);
        gm.ballsOnPathCount[0] += 1;
        gm.AddColorCount(b);
        return b;
    };
    place(1, 1.0f);
    Ball* lone = place(3, 1.5f);
    EXPECT_EQ(gm.colorsOnPaths, (std::vector<int>{1, 3}));
    s.primaryBall->SetColor(3);
    s.secondaryBall->SetColor(3);
    // The lone ball leaves the track.
    gm.ballsOnPath[0].pop_back();
    gm.ballsOnPathCount[0] -= 1;
    // The colour is uncounted while the ball still carries it, since parking resets the ball.
    gm.RemoveColorCount(lone);
    pool.PutBallBackToPool(lone);
    EXPECT_EQ(gm.countPerColors[3], 0);
    EXPECT_EQ(gm.colorsOnPaths, (std::vector<int>{1}));
    // Colour 1 is the only one left on the track, so the replacement is certain and does not
    // depend on the random draw.
    EXPECT_EQ(s.primaryBall->color, 1);
    EXPECT_EQ(s.secondaryBall->color, 1);
    EXPECT_TRUE(h.CheckInvariants().empty()) << h.CheckInvariants();
}

TEST(Colours, CountedKindsOnly) {
    BoardHarness h(StraightLevel());
    GameManager& gm = h.gm();
    Ball* b = h.pool().GetBallFromPool();
    b->SetColor(2);
    // The same ball is added three times, once as each counted kind; the counts go by kind and
    // colour and do not remember which ball was added.
    for (BallType kind : {BallType::Normal, BallType::Chain, BallType::Question}) {
        b->type = kind;
        gm.AddColorCount(b);
    }
    // The ball still has colour 2, so it is the kind alone that keeps it out of the count, which
    // stays at 3.
    b->type = BallType::Fireball;
    gm.AddColorCount(b);
    EXPECT_EQ(gm.countPerColors[2], 3);
    // Colourless balls never touch the counts, even when asked to leave.
    Ball* tnt = h.pool().GetBallFromPool();
    tnt->color = -1;
    tnt->type = BallType::Tnt;
    gm.AddColorCount(tnt);
    gm.RemoveColorCount(tnt);
    EXPECT_EQ(gm.countPerColors[2], 3);
    // An active rainbow is not uncounted.
    b->type = BallType::Rainbow;
    gm.RemoveColorCount(b);
    EXPECT_EQ(gm.countPerColors[2], 3);
    b->type = BallType::Normal;
    gm.RemoveColorCount(b);
    EXPECT_EQ(gm.countPerColors[2], 2);
}

TEST(Overlays, ChainAndQuestionRollsFollowThePercentages) {
    LevelData level = StraightLevel(200.0f, 400);
    level.chainBallPercent = 30;
    level.questionBallPercent = 20;
    BoardHarness h(level);
    GameManager& gm = h.gm();
    for (int i = 0; i < 400; ++i) {
        gm.InstantiateNewBalls();
        MakeRoomAtEntrance(gm, 0);
    }
    int chained = 0, question = 0;
    for (const Ball* b : gm.ballsOnPath[0]) {
        chained += b->type == BallType::Chain ? 1 : 0;
        question += b->type == BallType::Question ? 1 : 0;
        if (b->type == BallType::Chain) {
            ASSERT_NE(b->bonus, nullptr);
            // The chain overlay shows as a second material; taking the marker off must bring the
            // list back to one.
            EXPECT_EQ(b->meshRenderer->materials.size(), 2u);
        }
    }
    // 30 % of 400 balls is 120 and 20 % is 80. The margins, 80 to 160 and 45 to 115, leave room
    // for the spread of random rolls.
    EXPECT_NEAR(chained, 120, 40);
    EXPECT_NEAR(question, 80, 35);
    // Parking a marked ball frees its marker and makes it plain again.
    Ball* marked = nullptr;
    for (Ball* b : gm.ballsOnPath[0])
        if (b->type == BallType::Chain) marked = b;
    ASSERT_NE(marked, nullptr);
    // The marker is remembered first, because RemoveBonusFromBall clears the ball's pointer to it.
    BonusElement* marker = marked->bonus;
    gm._BonusManager->RemoveBonusFromBall(marked);
    EXPECT_EQ(marked->type, BallType::Normal);
    EXPECT_EQ(marked->bonus, nullptr);
    EXPECT_FALSE(marker->isActive);
    // Exactly one: removing a chain marker counts as breaking it, and spawning the 400 balls must
    // not have counted any.
    EXPECT_EQ(gm._GameData.chainedBroken, 1);
    EXPECT_EQ(marked->meshRenderer->materials.size(), 1u);
}

}  // namespace
}  // namespace pellix::testing_board
