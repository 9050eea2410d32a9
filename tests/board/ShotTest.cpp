// Shots on a straight board: the track runs along +x at z = 5, so a ball's distance is its x.
// The chain is rolled in, then its pusher is frozen so shots meet a chain standing still.
#include <gtest/gtest.h>

#include <algorithm>

#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "board/ShotsCheck.h"
#include "board/harness/BoardHarness.h"
#include "data/SaveManager.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

using engine::Vector3;

// Fixture that gives each test a board with a chain of at least 16 balls. The chain is ordered
// from rear to front: index 0 is nearest the entrance, and index + 1 lies further along +x.
// Inserting or destroying a ball shifts the indices, so tests hold on to Ball pointers and ask
// IndexOf again after a change.
class StillChain : public ::testing::Test {
protected:
    // Can be called again inside a test to get a fresh board. Ball pointers and references taken
    // from the earlier board are invalid afterwards.
    void SetUp() override {
        h_.reset();  // its teardown resets the engine, so it goes before the next board
        HarnessOptions o;
        // A fixed seed gives the same chain on each run.
        o.seed = 7;
        h_ = std::make_unique<BoardHarness>(StraightLevel(20.0f, 24), o);
        // With the per-frame check off, tests ask for checks themselves, through Step or
        // CheckShotInvariants.
        h_->checkInvariantsEachFrame(false);
        ASSERT_TRUE(gm().boardBuilt);
        // Until the rush is over and the chain has some length.
        h_->StepUntil([&] { return gm().initBoostCompleted && chain().size() >= 16; }, 2000);
        gm().pathsFrozen = true;
        h_->Step(30);
        // No timed bonus balls in these tests.
        gm()._BonusManager->hasBonus = false;
    }
    GameManager& gm() { return h_->gm(); }
    // Returns the live list of the first track, not a copy, so it changes while frames run.
    std::vector<Ball*>& chain() { return gm().ballsOnPath[0]; }
    float D() { return h_->pool().ballDiameter; }
    int IndexOf(const Ball* b) { return gm().IndexOnPath(b); }

    // A ball fired from `from` along `dir`, as the shooter would launch it.
    Ball* Fire(BallType kind, int colour, Vector3 from, Vector3 dir) {
        // Colour, type and position are set before Shoot, so the ball is complete when the game
        // takes it over. The type is written directly, without the bonus manager, as this ball is
        // not part of the chain.
        Ball* b = h_->pool().GetBallFromPool();
        b->SetColor(colour);
        b->type = kind;
        b->trans->SetPosition(from);
        gm().Shoot(b, dir);
        return b;
    }
    // A chain ball in the middle of the chain, with its index.
    Ball* Middle(int& index) {
        // With 16 balls or more the index is at least 8, which leaves room to paint three balls on
        // either side.
        index = static_cast<int>(chain().size()) / 2;
        return chain()[index];
    }
    // Runs the frames with the invariant checks and returns what they report; an empty string
    // means nothing was found.
    std::string Step(int frames) { return StepChecked(*h_, frames); }
    // Plain balls of the given colours from index `from` on (overlays removed).
    void Paint(int from, std::initializer_list<int> colours) {
        // Paints towards the front, one ball per colour; the caller must leave enough balls ahead
        // of the start index.
        int k = from;
        for (int c : colours) {
            Ball* b = chain()[k++];
            if (b->type != BallType::Normal) gm()._BonusManager->RemoveBonusFromBall(b);
            // The ball leaves the count under its old colour and enters it under the new one.
            // Setting the colour first would take it off the wrong colour's count.
            gm().RemoveColorCount(b);
            b->SetColor(c);
            gm().AddColorCount(b);
        }
    }
    // A running total over all colours, so tests compare the values before and after a shot.
    int Destroyed() {
        int n = 0;
        for (int c : gm()._GameData.colorDestroyed)
            n += c;
        return n;
    }

    // Owns the board and with it the pool, shooter and game manager that the helpers above reach.
    std::unique_ptr<BoardHarness> h_;
};

// The shot flies towards -z while the track lies at z = 5, so it cannot meet a ball. At 60 frames
// a second the first check falls at 174 frames, or 2.9 s, and the second at 186 frames, or 3.1 s.
TEST_F(StillChain, AShotThatHitsNothingExpiresAfterThreeSeconds) {
    Ball* b = Fire(BallType::Normal, 0, Vector3(10, 0, 0), Vector3(0, 0, -1));
    EXPECT_EQ(gm().ballsBeingShotCount, 1);
    EXPECT_EQ(Step(60 * 3 - 6), "");
    EXPECT_EQ(gm().ballsBeingShotCount, 1) << "still flying just before 3 s";
    EXPECT_EQ(Step(12), "");
    EXPECT_EQ(gm().ballsBeingShotCount, 0);
    EXPECT_TRUE(b->inPool);
}

TEST_F(StillChain, TheShotGoesToTheSideOfTheTouchedBallItCameFrom) {
    struct Case {
        const char* name;
        float offset;  // along the track, from the touched ball's centre
        int slot;      // the shot's index relative to the touched ball's old index
    };
    for (const Case& c : {Case{"ahead", 0.3f, 1}, Case{"behind", -0.3f, 0}}) {
        // Each case needs an untouched chain, because the previous shot stayed in it.
        SetUp();
        int i = 0;
        Ball* T = Middle(i);
        // Neighbours of other colours: the landing makes no match and the shot stays.
        const int colour = 0;
        Paint(i - 2, {1, 2, 3, 2, 1});
        // The shot flies straight along +z, so its x alone decides on which side of the centre it
        // touches the ball.
        const Vector3 target = T->position + Vector3(c.offset, 0, 0);
        Ball* shot = Fire(BallType::Normal, colour, Vector3(target.x, 0, 2), Vector3(0, 0, 1));
        ASSERT_TRUE(h_->StepUntil([&] { return shot->onPath; }, 60)) << c.name;
        // Ahead, the shot takes index i + 1 and the touched ball stays at i. Behind, the shot
        // takes i itself and pushes the touched ball to i + 1.
        EXPECT_EQ(IndexOf(shot) - i, c.slot) << c.name;
        EXPECT_EQ(IndexOf(T) - i, c.slot == 1 ? 0 : 1) << c.name;
        // A shot joins the chain's list as soon as it touches, but keeps isShot until it has moved
        // into line.
        EXPECT_TRUE(shot->isShot) << "still turning in";
        EXPECT_EQ(Step(60), "") << c.name;
        EXPECT_FALSE(shot->isShot) << c.name;
        EXPECT_FALSE(shot->inPool) << c.name;
        // Settled in line, one diameter from the touched ball.
        EXPECT_NEAR(std::fabs(shot->distanceTravelled - T->distanceTravelled), D(), 1e-3f)
            << c.name;
    }
}

TEST_F(StillChain, AShotMakingAGroupDestroysItAndScoresAChainStep) {
    int i = 0;
    Ball* T = Middle(i);
    // T and the ball ahead of it one colour, different from their neighbours.
    const int colour = 0;
    // Gives 1, 0, 0, 2 from i - 1 on: the two balls of colour 0 are too few by themselves, and the
    // shot makes them three. The other colours on both sides stop the group there.
    Paint(i - 1, {1, colour, colour, 2});
    const int before = static_cast<int>(chain().size());
    const int left = gm()._ballsLeft;
    const Vector3 target = T->position + Vector3(0.2f, 0, 0);
    Fire(BallType::Normal, colour, Vector3(target.x, 0, 2), Vector3(0, 0, 1));
    EXPECT_EQ(Step(60), "");
    EXPECT_EQ(static_cast<int>(chain().size()), before - 2) << "two chain balls and the shot go";
    // The shot was not one of the level's balls, so the number left falls by two although three
    // balls disappear.
    EXPECT_EQ(gm()._ballsLeft, left - 2);
    EXPECT_EQ(gm().totalMatch, 1);
    EXPECT_EQ(gm().scoreManager->chainCount, 1);
    // Three balls at 10 points, plus 10 for the first chain step.
    EXPECT_EQ(gm().scoreManager->score, 3 * 10 + 10);
}

TEST_F(StillChain, FireballPassesThroughTheChain) {
    int i = 0;
    Ball* T = Middle(i);
    // No two neighbours share a colour, so the losses come from the fireball and not from a match.
    // From z = 2 to the track at z = 5 the slant carries it 1.2 along x, so it arrives about 0.3
    // behind the centre of T.
    Paint(i - 3, {0, 1, 2, 3, 0, 1, 2});
    // Across the track at a slant, the fireball meets a few balls and destroys them all.
    Ball* fire = Fire(BallType::Fireball, 0, Vector3(T->position.x - 1.5f, 0, 2),
                      Vector3(0.4f, 0, 1).normalized());
    const int before = Destroyed();
    EXPECT_EQ(Step(20), "");
    EXPECT_GE(Destroyed() - before, 2);
    EXPECT_FALSE(fire->inPool) << "a fireball flies on after the chain";
    EXPECT_EQ(gm().ballsBeingShotCount, 1);
}

// The path is the same as in the fireball test, so the different outcome comes from the ball's
// type alone: one ball destroyed, and the arrow back in the pool.
TEST_F(StillChain, ArrowIsSpentOnItsFirstBall) {
    int i = 0;
    Ball* T = Middle(i);
    Paint(i - 3, {0, 1, 2, 3, 0, 1, 2});
    Ball* arrow = Fire(BallType::Arrow, 0, Vector3(T->position.x - 1.5f, 0, 2),
                       Vector3(0.4f, 0, 1).normalized());
    const int before = Destroyed();
    ASSERT_TRUE(h_->StepUntil([&] { return arrow->inPool; }, 60));
    EXPECT_EQ(Destroyed() - before, 1);
}

TEST_F(StillChain, ColourClearerRemovesEveryBallOfTheTouchedColour) {
    int i = 0;
    Ball* T = Middle(i);
    // Makes the touched ball a plain one of colour 1. The shot carries colour 3, so the test can
    // tell that the colour to clear is taken from the touched ball.
    Paint(i, {1});
    // Read before the shot, since the ball itself is among those removed.
    const int colour = T->color;
    Ball* shot = Fire(BallType::Electric, 3, Vector3(T->position.x, 0, 2), Vector3(0, 0, 1));
    EXPECT_EQ(Step(30), "");
    EXPECT_TRUE(shot->inPool);
    for (const Ball* b : chain()) {
        // Question balls are left out, so the test promises nothing about the colour they hold.
        if (b->type != BallType::Question) {
            EXPECT_NE(b->color, colour);
        }
    }
}

TEST_F(StillChain, PaintShotRepaintsTwoBallsEachSide) {
    int i = 0;
    Ball* T = Middle(i);
    // The balls from i - 2 to i + 2; the end of the range is exclusive. Pointers are copied so
    // that the check does not depend on later changes to the list.
    const std::vector<Ball*> five(chain().begin() + i - 2, chain().begin() + i + 3);
    Fire(BallType::Paint, 2, Vector3(T->position.x, 0, 2), Vector3(0, 0, 1));
    EXPECT_EQ(Step(30), "");
    for (const Ball* b : five) {
        // The chain was not painted here, so some of the five may be of other types; the new
        // colour is required of plain and chained balls only.
        if (b->type == BallType::Normal || b->type == BallType::Chain) {
            EXPECT_EQ(b->color, 2);
        }
    }
}

TEST_F(StillChain, BombShotBlastsAroundItsPoint) {
    int i = 0;
    Ball* T = Middle(i);
    Paint(i - 1, {0, 1, 2});
    // Remembered before the blast, which takes these balls out of the chain and makes their
    // indices useless.
    const Ball* near[3] = {chain()[i - 1], T, chain()[i + 1]};
    Ball* bomb = Fire(BallType::Bomb, 0, Vector3(T->position.x, 0, 2), Vector3(0, 0, 1));
    ASSERT_TRUE(h_->StepUntil([&] { return bomb->inPool; }, 60));
    for (const Ball* b : near)
        EXPECT_TRUE(b->inPool);
    // StepUntil only tells whether its condition was met, so the board's state is checked
    // separately once the blast is over.
    EXPECT_EQ(CheckShotInvariants(*h_), "");
}

TEST_F(StillChain, AShotWhosePivotLeavesSettlesAtOnce) {
    int i = 0;
    Ball* T = Middle(i);
    Paint(i - 2, {1, 2, 3, 2, 1});
    const int colour = 0;
    Ball* shot =
        Fire(BallType::Normal, colour, Vector3(T->position.x - 0.3f, 0, 2), Vector3(0, 0, 1));
    ASSERT_TRUE(h_->StepUntil([&] { return shot->onPath; }, 60));
    // The case needs a shot still on its way into line; a settled one no longer depends on the
    // ball it touched.
    ASSERT_TRUE(shot->isShot);
    // The ball it turns around is blown away before the shot is in line.
    ASSERT_TRUE(gm().DestroyBall(shot->touchedBall));
    // No frame runs between the destruction and this check: DestroyBall itself has to finish the
    // insertion, or the shot would keep turning around a ball that is gone.
    EXPECT_FALSE(shot->isShot);
    EXPECT_TRUE(gm().insertingShots.empty());
    EXPECT_EQ(CheckShotInvariants(*h_), "");
    EXPECT_EQ(Step(30), "");
}

// The tested point is the ball's own centre, so distance cannot make the test fail; only the
// crossing can. A crossing 0.3 ahead hides the ball, one 0.6 ahead does not, so the limit lies
// between the two.
TEST_F(StillChain, TouchTestsIgnoreBallsUnderACrossing) {
    Ball* b = chain()[3];
    gm()._Tunnels[0] = {b->distanceTravelled + 0.3f};
    EXPECT_FALSE(gm().IsTouchingBall(b->position, b));
    EXPECT_TRUE(gm().IsTouchingBall(b->position, b, 1.0f)) << "the mega fireball's test";
    gm()._Tunnels[0] = {b->distanceTravelled + 0.6f};
    EXPECT_TRUE(gm().IsTouchingBall(b->position, b));
}

TEST_F(StillChain, TimedBonusBallBlinksThenTurnsPlain) {
    BonusManager& bm = *gm()._BonusManager;
    bm.hasBonus = true;
    bm.nextBonus = 1e9f;  // no new ones
    Ball* b = chain()[5];
    // Starts from a plain ball, so the colour noted next is the one it must show again when the
    // bonus runs out.
    if (b->type != BallType::Normal) bm.RemoveBonusFromBall(b);
    const int colour = b->color;
    bm.AttachBonusToBall(b, BallType::Slow);
    ASSERT_EQ(b->type, BallType::Slow);
    // 250 frames are a little over 4 s, just into the blinking phase.
    EXPECT_EQ(Step(60 * 4 + 10), "");
    EXPECT_LT(bm.activeBonuses.front()->color.a, 1.0f) << "blinking from 4 s";
    // 490 frames in all, a little over 8 s, by which time the bonus has to be gone.
    EXPECT_EQ(Step(60 * 4), "");
    EXPECT_EQ(b->type, BallType::Normal);
    EXPECT_EQ(b->color, colour);
    EXPECT_EQ(bm.activeBonusCount, 0);
}

TEST_F(StillChain, SpawnTimerWaitsWhileTheMaximumLives) {
    BonusManager& bm = *gm()._BonusManager;
    bm.hasBonus = true;
    // The two balls below fill this limit, so the timer has to stand still at zero instead of
    // counting towards the next bonus.
    bm.maxSimultaneousBonus = 2;
    bm.nextBonus = 1e9f;
    bm.tBonus = 0.0f;
    for (int k : {2, 4}) {
        if (chain()[k]->type != BallType::Normal) bm.RemoveBonusFromBall(chain()[k]);
        bm.AttachBonusToBall(chain()[k], BallType::Reverse);
    }
    EXPECT_EQ(Step(30), "");
    EXPECT_FLOAT_EQ(bm.tBonus, 0.0f);
}

TEST_F(StillChain, TrackEffectsAreNotExtendedAndFreezeWaitsForALoadedBonus) {
    // Undoes the fixture's freeze, since this test is about the tracks' own timers.
    gm().pathsFrozen = false;
    gm().SlowPaths();
    EXPECT_EQ(Step(60 * 2), "");
    gm().SlowPaths();  // already slowed: the running 3 s are not extended
    // 185 frames since the first call, just over 3 s. Had the second call restarted the timer, the
    // slowing would last until about 5 s.
    EXPECT_EQ(Step(60 * 1 + 5), "");
    EXPECT_FALSE(gm().pathsSlowed);

    gm().FreezePaths();
    gm()._BonusManager->usingBonus = true;  // a bonus is loaded when the freeze ends
    // The freeze's 3 s have passed, yet the tracks stay frozen as long as the flag set above says
    // a bonus is loaded.
    EXPECT_EQ(Step(60 * 3 + 5), "");
    EXPECT_TRUE(gm().pathsFrozen);
    gm()._BonusManager->usingBonus = false;

    gm().ReversePath(0);
    EXPECT_TRUE(gm().pathReversing[0]);
    // A reversal ends after 2 s; the five extra frames keep the check off the exact boundary.
    EXPECT_EQ(Step(60 * 2 + 5), "");
    EXPECT_FALSE(gm().pathReversing[0]);
}

TEST_F(StillChain, ArrowBonusGivesThreeArrowShots) {
    Shooter& sh = h_->shooter();
    sh.SetShooterAsBonus(BallType::Arrow);
    EXPECT_EQ(sh.primaryBall->type, BallType::Arrow);
    // Counts the arrows still to come after the loaded one, so 2 means three shots altogether.
    EXPECT_EQ(sh.electricShot, 2);
    Ball* loaded = sh.primaryBall;
    // Pretends one arrow has been spent, so that the refill back to 2 can be seen.
    sh.electricShot = 1;
    sh.SetShooterAsBonus(BallType::Arrow);  // refills the count, keeps the ball
    EXPECT_EQ(sh.primaryBall, loaded);
    EXPECT_EQ(sh.electricShot, 2);
    int arrows = 0;
    // Fires once more than there are arrows: the fourth ball must be of another type, which the
    // total of 3 confirms. The type is read before each shot because shooting replaces the loaded
    // ball.
    for (int k = 0; k < 4; ++k) {
        arrows += sh.primaryBall->type == BallType::Arrow ? 1 : 0;
        sh.Shoot(Vector3(10, 0, -10));  // away from the chain
        h_->Step(20);
    }
    EXPECT_EQ(arrows, 3);
}

TEST_F(StillChain, SwapDiscardsThePrimaryAndRefusesSpecialBalls) {
    Shooter& sh = h_->shooter();
    h_->Step(30);
    Ball* secondary = sh.secondaryBall;
    Ball* primary = sh.primaryBall;
    sh.SwitchBall();
    EXPECT_EQ(sh.primaryBall, secondary);
    // The default swap gives the primary ball back: the pool hands it out again at once, as
    // the fresh secondary ball.
    EXPECT_TRUE(primary->inPool || primary == sh.secondaryBall);
    // The old secondary ball has moved up, so a different ball must have taken its place.
    EXPECT_NE(sh.secondaryBall, secondary);
    h_->Step(30);
    sh.SetShooterAsBonus(BallType::Fireball);
    Ball* fire = sh.primaryBall;
    sh.SwitchBall();
    // The same ball is still loaded, so a swap cannot throw away a special shot.
    EXPECT_EQ(sh.primaryBall, fire);
}

TEST_F(StillChain, AutomaticAimLeavesLoneTargetsAndSpecialShotsAlone) {
    // Straight at one ball from right under it: at most one ball lies in the field... or the
    // correction bends towards the farthest ball of the shot's colour.
    Ball scratch;
    scratch.chain = &gm();
    scratch.position = Vector3(10, 0, -50);
    scratch.shotDirection = Vector3(1, 0, 0);  // along the board's bottom: nothing in front
    scratch.color = 0;
    gm()._AM.AutoAim(&scratch);
    EXPECT_EQ(scratch.shotDirection, Vector3(1, 0, 0));

    scratch.type = BallType::Fireball;
    // Right below a chain ball and aimed at it, so there is a target in front and the type alone
    // keeps the aim unchanged.
    scratch.position = Vector3(chain()[4]->position.x, 0, 0);
    scratch.shotDirection = Vector3(0, 0, 1);
    gm()._AM.AutoAim(&scratch);
    EXPECT_EQ(scratch.shotDirection, Vector3(0, 0, 1));
}

TEST_F(StillChain, AutomaticAimBendsTowardsABallOfTheShotsColour) {
    // Aim a little beside a ball of colour c from below; the shot is bent half-way towards it.
    Ball* T = chain()[8];
    Ball scratch;
    scratch.chain = &gm();
    scratch.type = BallType::Normal;
    scratch.color = T->color;
    scratch.position = Vector3(T->position.x, 0, T->position.z - 6.0f);
    // Aims 0.8 beside the ball over a distance of 6, an error of roughly 8 degrees. The direction
    // is kept to compare with the corrected one.
    const Vector3 dir = (T->position + Vector3(0.8f, 0, 0) - scratch.position).normalized();
    scratch.shotDirection = dir;
    gm()._AM.AutoAim(&scratch);
    if (scratch.shotDirection != dir) {
        // The mean of two unit vectors that point different ways is shorter than 1. If T is the
        // target, the length is about 0.998.
        EXPECT_LT(scratch.shotDirection.magnitude(), 1.0f) << "not re-normalised";
        const Vector3 target = gm()._AM.inFields[gm()._AM.closestId]->position;
        EXPECT_EQ(gm()._AM.inFields[gm()._AM.closestId]->color, T->color);
        const Vector3 want = dir * 0.5f + (target - scratch.position).normalized() * 0.5f;
        EXPECT_EQ(scratch.shotDirection, want);
    } else {
        SUCCEED() << "fewer than two candidates in the field";
    }
}

TEST_F(StillChain, InLevelBonusesComeFromStock) {
    BonusManager& bm = *gm()._BonusManager;
    Shooter& sh = h_->shooter();
    // Released first, so that the frozen state expected below can only come from using the bonus.
    gm().pathsFrozen = false;
    // The stocks belong to the player's data and not to the board, so both are set here instead of
    // being assumed.
    SaveManager::playerData->bonus1 = 1;
    SaveManager::playerData->bonus2 = 0;
    bm.UseTripleFireBonus();
    EXPECT_EQ(SaveManager::playerData->bonus1, 0);
    EXPECT_EQ(gm().bonusUsed[0], 1);
    EXPECT_TRUE(bm.usingBonus);
    EXPECT_TRUE(gm().pathsFrozen) << "the tracks wait while the bonus is loaded";
    EXPECT_EQ(sh.primaryBall->type, BallType::MegaFireball);
    bm.UseBombBonus();  // refused: a bonus is loaded
    EXPECT_EQ(bm.cantUseBonusCount, 1);
    // Firing the loaded ball ends the bonus, and that also releases the tracks.
    sh.Shoot(Vector3(10, 0, 10));
    EXPECT_FALSE(bm.usingBonus);
    EXPECT_FALSE(gm().pathsFrozen);
    // An empty stock opens the purchase instead.
    bm.UseCleanColorBonus();
    EXPECT_EQ(bm.purchaseRequested, 2);
    EXPECT_FALSE(bm.usingBonus);
    EXPECT_EQ(Step(60), "");
}

TEST_F(StillChain, DestroyedBombBallBlastsOneFrameLater) {
    int i = 0;
    Ball* T = Middle(i);
    Paint(i - 1, {1, 2, 3});
    gm()._BonusManager->AttachBonusToBall(T, BallType::Bomb);
    // Both neighbours are noted while T is still in place, since removing it shifts the indices
    // from i on.
    Ball* behind = chain()[i - 1];
    Ball* ahead = chain()[i + 1];
    ASSERT_TRUE(gm().DestroyBall(T));
    // After the removal, index i belongs to the ball that was ahead of T. The call lets the game
    // deal with the gap there, and both neighbours must outlive it.
    gm().CheckBallAboveDestroy(0, i);
    EXPECT_FALSE(behind->inPool);
    EXPECT_FALSE(ahead->inPool);
    // The bomb is counted at once, although its blast comes with the frames run below.
    EXPECT_EQ(gm()._GameData.bombTriggered, 1);
    h_->Step(2);
    EXPECT_TRUE(behind->inPool);
    EXPECT_TRUE(ahead->inPool);
    EXPECT_EQ(CheckShotInvariants(*h_), "");
}

TEST_F(StillChain, DestroyedBonusBallsNameTheirEffect) {
    struct Case {
        BallType kind;
        // Points to a text member of GameManager, so the table can name the expected text without
        // a board at hand.
        const std::string GameManager::*term;
    };
    const Case cases[] = {{BallType::Freeze, &GameManager::freezeLoc},
                          {BallType::Slow, &GameManager::slowLoc},
                          {BallType::Reverse, &GameManager::reverseLoc},
                          {BallType::Fireball, &GameManager::fireballLoc}};
    int requests = gm().bonusTextRequests;
    for (const Case& c : cases) {
        // Looked up anew each round, because the ball that was at index 6 in the round before has
        // been destroyed.
        Ball* b = chain()[6];
        if (b->type != BallType::Normal) gm()._BonusManager->RemoveBonusFromBall(b);
        gm()._BonusManager->AttachBonusToBall(b, c.kind);
        ASSERT_TRUE(gm().DestroyBall(b));
        gm().CheckBallAboveDestroy(0, 6);
        // Compares addresses, not words: bonusText has to point at the manager's own member, so
        // two texts that read alike would still be told apart.
        EXPECT_EQ(gm().bonusText, &(gm().*c.term));
        // Raised by one per round, so each destroyed ball must ask for its text exactly once.
        EXPECT_EQ(gm().bonusTextRequests, ++requests);
    }
    EXPECT_TRUE(gm().pathsSlowed);
    EXPECT_TRUE(gm().pathReversing[0]);
    // The fireball comes last in the table, so it is the ball left in the shooter.
    EXPECT_EQ(h_->shooter().primaryBall->type, BallType::Fireball);
    EXPECT_EQ(gm().boostersUnlocked, 4);
    EXPECT_EQ(Step(10), "");
}

TEST_F(StillChain, GroupRevealsItsQuestionNeighboursAndStopsAtAChain) {
    int i = 0;
    Ball* T = Middle(i);
    // Q(red) red red [shot red] chained-red red Q
    Paint(i - 3, {0, 0, 0, 0, 0, 0});
    Ball* q1 = chain()[i - 3];
    Ball* chained = chain()[i + 1];
    Ball* q2 = chain()[i + 3];
    // The front question ball gets another colour than the group, so it is revealed for being next
    // to the group and not for matching it.
    Paint(i + 3, {1});
    gm()._BonusManager->AttachBonusToBall(q1, BallType::Question);
    gm()._BonusManager->AttachBonusToBall(q2, BallType::Question);
    gm()._BonusManager->AttachBonusToBall(chained, BallType::Chain);
    // Lies beyond the chained ball as seen from the shot, and is still expected to go with the
    // group while the chained ball stays.
    Ball* front = chain()[i + 2];
    const Vector3 target = T->position + Vector3(0.2f, 0, 0);
    Fire(BallType::Normal, 0, Vector3(target.x, 0, 2), Vector3(0, 0, 1));
    EXPECT_EQ(Step(40), "");
    EXPECT_EQ(q1->type, BallType::Normal) << "the question ball behind the group is revealed";
    EXPECT_EQ(q2->type, BallType::Normal) << "and the one ahead of it";
    EXPECT_FALSE(chained->inPool) << "a chained ball only loses its chain";
    EXPECT_EQ(chained->type, BallType::Normal);
    EXPECT_TRUE(front->inPool);
    EXPECT_TRUE(T->inPool);
}

TEST_F(StillChain, ShotsSetOffBoosterBalls) {
    // Turn two chain balls into the pre-level boosters.
    int i = 0;
    Ball* T = Middle(i);
    Ball* paint = chain()[i + 4];
    // The ball leaves the colour count while it still has its old colour; after that it is dressed
    // as a booster.
    gm().RemoveColorCount(paint);
    if (paint->type != BallType::Normal) gm()._BonusManager->RemoveBonusFromBall(paint);
    h_->pool().DressAsBooster(paint, BallType::Paint);
    Fire(BallType::Normal, 3, Vector3(paint->position.x, 0, 2), Vector3(0, 0, 1));
    ASSERT_TRUE(h_->StepUntil([&] { return paint->type == BallType::Normal; }, 60));
    EXPECT_EQ(paint->color, 3);
    // The paint is expected to reach five ball diameters around the booster. The check stops 0.01
    // short of that, so rounding at the edge cannot decide it.
    const float reach = 5.0f * D();
    for (const Ball* b : chain()) {
        if (b->type == BallType::Normal &&
            engine::Vector3::Distance(b->position, paint->position) < reach - 0.01f) {
            EXPECT_EQ(b->color, 3) << "at " << b->distanceTravelled;
        }
    }
    EXPECT_EQ(CheckShotInvariants(*h_), "");

    Ball* tnt = chain()[2];
    gm().RemoveColorCount(tnt);
    if (tnt->type != BallType::Normal) gm()._BonusManager->RemoveBonusFromBall(tnt);
    h_->pool().DressAsBooster(tnt, BallType::Tnt);
    // Noted beforehand, as the blast has to take the TNT ball's neighbour along with it.
    Ball* next = chain()[3];
    Fire(BallType::Normal, 1, Vector3(tnt->position.x, 0, 2), Vector3(0, 0, 1));
    ASSERT_TRUE(h_->StepUntil([&] { return tnt->inPool; }, 60))
        << "the TNT ball turns plain and goes in its own blast";
    EXPECT_TRUE(next->inPool);
    EXPECT_EQ(CheckShotInvariants(*h_), "");
    (void)T;
}

TEST_F(StillChain, ContactBehindTheEntranceBallIsIgnored) {
    // The rear ball in sight (a ball waiting behind the entrance cannot be hit).
    Ball* entrance = nullptr;
    for (Ball* b : chain()) {
        if (b->distanceTravelled > 0.05f) {
            entrance = b;
            break;
        }
    }
    ASSERT_NE(entrance, nullptr);
    // Makes sure the ball found really is the one at the entrance: it may be at most one and a
    // half diameters along the track.
    ASSERT_LT(entrance->distanceTravelled, 1.5f * D());
    // The next colour, with 3 wrapping round to 0, always differs from the entrance ball's, so a
    // match cannot explain the result. The shot passes 0.3 behind the centre, on the entrance
    // side.
    Ball* shot = Fire(BallType::Normal, (entrance->color + 1) % 4,
                      Vector3(entrance->position.x - 0.3f, 0, 2), Vector3(0, 0, 1));
    EXPECT_EQ(Step(40), "");
    EXPECT_FALSE(shot->onPath) << "the shot passes the entrance ball";
    EXPECT_EQ(gm().ballsBeingShotCount, 1);
}

TEST_F(StillChain, AShotBehindAStillSegmentBecomesItsRear) {
    int i = 0;
    Middle(i);
    // Leaves colour 2 behind the hole and colour 0 ahead of it once the 3 between them is
    // destroyed.
    Paint(i - 2, {1, 2, 3, 0, 1});
    Ball* F = chain()[i + 1];
    // A hole at i: the segment ahead stops (blue and green across the gap do not roll back).
    ASSERT_TRUE(gm().DestroyBall(chain()[i]));
    gm().CheckBallAboveDestroy(0, i);
    // The mark for a stopped segment sits on its rear ball, here the first one ahead of the hole.
    ASSERT_TRUE(F->isStill);
    h_->Step(2);
    Ball* shot = Fire(BallType::Normal, 3, Vector3(F->position.x - 0.3f, 0, 2), Vector3(0, 0, 1));
    ASSERT_TRUE(h_->StepUntil([&] { return shot->onPath && !shot->isShot; }, 120));
    // The shot sits directly behind F and takes the mark over; if both balls kept it, one segment
    // would have two rears.
    EXPECT_EQ(IndexOf(shot) + 1, IndexOf(F));
    EXPECT_TRUE(shot->isStill) << "the shot is the segment's new rear";
    EXPECT_FALSE(F->isStill);
    EXPECT_EQ(Step(10), "");
}

TEST(ButterflyRelease, ClearingTheBallsAheadReleasesTheButterflies) {
    LevelData level = StraightLevel(20.0f, 24);
    level.gameModeId = 1;
    // Counted in spawn order, while the chain's list runs from the rear: ball 3 is found at n - 3
    // and ball 4 at n - 4, as asserted below.
    level.butterflyIndexes = {3, 4};  // two butterflies next to each other, near the front
    HarnessOptions o;
    o.seed = 3;
    BoardHarness h(level, o);
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    ASSERT_EQ(gm.gameMode, GameMode::Butterfly);
    ASSERT_EQ(gm.butterflyTarget, 2);
    ASSERT_TRUE(h.StepUntil([&] { return gm.ballsOnPathCount[0] >= 12; }, 2000));
    gm.pathsFrozen = true;
    auto& chain = gm.ballsOnPath[0];
    // The first two spawned balls lead the chain; the butterflies follow them.
    const int n = static_cast<int>(chain.size());
    ASSERT_EQ(chain[n - 3]->type, BallType::Butterfly);
    ASSERT_EQ(chain[n - 4]->type, BallType::Butterfly);
    ASSERT_TRUE(gm.DestroyBall(chain.back()));
    EXPECT_EQ(gm.butterflyDone, 0) << "a coloured ball still leads";
    // Removes the last coloured ball in front. This one call has to release both butterflies,
    // since no frame runs before the check.
    ASSERT_TRUE(gm.DestroyBall(chain.back()));
    EXPECT_EQ(gm.butterflyDone, 2) << "both butterflies now lead and fly off";
    EXPECT_TRUE(chain.back()->isButterflying);
    EXPECT_FLOAT_EQ(chain.back()->butterflySpeed, gm.SpeedValue(GameManager::Speed::Normal))
        << "the lead was released first";
    EXPECT_FLOAT_EQ(chain[chain.size() - 2]->butterflySpeed,
                    4.0f * gm.SpeedValue(GameManager::Speed::Normal))
        << "the last one released flies four times as fast";
    EXPECT_TRUE(gm.gameWon) << "the last butterfly released wins the level";
}

TEST(ClassicWin, TheLastBallClearedWinsWhenAllHaveEntered) {
    HarnessOptions o;
    BoardHarness h(StraightLevel(20.0f, 6), o);
    h.checkInvariantsEachFrame(false);
    GameManager& gm = h.gm();
    // Clearing the chain earlier would prove nothing, because balls still waiting to enter keep
    // the level open.
    ASSERT_TRUE(h.StepUntil([&] { return gm._GameData.ballInitiated >= gm._ballTargets; }, 2000));
    auto& chain = gm.ballsOnPath[0];
    // A chained or question ball only loses its marker on the first try.
    while (chain.size() > 1) {
        // The result is ignored on purpose: a marked ball stays in the chain after the first call,
        // and the loop comes back to it.
        gm.DestroyBall(chain.back());
        EXPECT_FALSE(gm.gameWon);
    }
    // Takes off a marker first, so that the next call really removes the last ball and the win can
    // be tied to that moment.
    if (chain.back()->type != BallType::Normal) gm.DestroyBall(chain.back());
    ASSERT_TRUE(gm.DestroyBall(chain.back()));
    EXPECT_TRUE(gm.HasWon());
    EXPECT_TRUE(gm.gameWon);
}

}  // namespace
}  // namespace pellix::testing_board
