// The animal riding the shooter: which kick each animal plays, the way back to idling after a
// shot, the kick in place of the grounded animals, and the bow when no animal rides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "board/harness/RiderFixture.h"
#include "engine/anim/PuppetDrawers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix::testing_board {
namespace {

using engine::Vector3;

// Only the address of services is stored, so the caller's object has to outlive the board built
// from these options. The tests declare it before the board, which makes it the last of the two to
// be destroyed.
HarnessOptions Riding(RiderServices& services) {
    HarnessOptions o;
    o.services = &services;
    return o;
}

// Fires away from the chain, so the board's play is left alone.
void ShootAway(BoardHarness& h) {
    Shooter& s = h.shooter();
    s.Shoot(s.trans->position() + Vector3(0.0f, 0.0f, -10.0f));
}

TEST(Rider, EveryAnimalKicksWithItsOwnClipFromItsOwnMoment) {
    struct Case {
        int animal;
        const char* kick;
        float delay;
        bool grounded;
    };
    // Clip names are spelled out because they don't all follow "name Kick": see 6, 8 and 16.
    // Grounded starts at animal 6, but the delay doesn't switch with it: the bear is grounded and
    // still starts at 0.2.
    const Case cases[] = {
        {0, "Elephant Kick", 0.2f, false},   {1, "Tiger Kick", 0.2f, false},
        {2, "Crocodile Kick", 0.2f, false},  {3, "Giraffe Kick", 0.2f, false},
        {4, "Hippo Kick", 0.2f, false},      {5, "Lion Kick", 0.2f, false},
        {6, "Bear Kick_01", 0.2f, true},     {7, "Coyote Kick", 0.4f, true},
        {8, "Deer Misc Action", 0.3f, true}, {9, "Fox Kick", 0.4f, true},
        {10, "Moose Kick", 0.4f, true},      {11, "Rabbit Kick", 0.4f, true},
        {12, "Bull Kick", 0.4f, true},       {13, "Cow Kick", 0.4f, true},
        {14, "Horse Kick", 0.4f, true},      {15, "Pig Kick", 0.4f, true},
        {16, "Sheep Kick 0", 0.4f, true},    {17, "Chicken Kick", 0.4f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kick);
        RiderServices services(c.animal);
        BoardHarness h(StraightLevel(20.0f, 20), Riding(services));
        Shooter& s = h.shooter();
        // The lines below dereference the animator, so a missing animal ends the whole test here,
        // later cases included.
        ASSERT_TRUE(s.HasAnimal());
        EXPECT_EQ(s.groundWhileShooting, c.grounded);
        EXPECT_EQ(s.idleAnim, Shooter::AnimalName(c.animal) + " Idle");
        EXPECT_EQ(s.animator->CurrentState(), s.idleAnim);
        ShootAway(h);
        EXPECT_EQ(s.animator->CurrentState(), c.kick);
        // No step runs between the shot and this check, so the time read is still the kick's
        // starting point. It is in normalized clip time, not seconds.
        EXPECT_NEAR(s.animator->NormalizedTime(), c.delay, 1e-4f);
    }
}

TEST(Rider, AfterAQuietSpellTheKickGivesWayToIdleAndGroundedAnimalsKickOnTheSpot) {
    struct Case {
        int animal;
        bool grounded;
    };
    for (const Case c : {Case{0, false}, Case{16, true}}) {
        SCOPED_TRACE(Shooter::AnimalName(c.animal));
        RiderServices services(c.animal);
        BoardHarness h(StraightLevel(20.0f, 20), Riding(services));
        Shooter& s = h.shooter();
        const std::string kick = Shooter::KickFor(c.animal).clip;
        ShootAway(h);
        h.Step(10);
        // A second shot starts the quiet spell again.
        ShootAway(h);
        float rootX = 0.0f;
        // At 60 steps a second, 0.7 s is 42 steps. Counted from the first shot that falls on frame
        // 31 of this loop, so the kick lasts all 40 frames only if the second shot restarted the
        // wait.
        for (int frame = 0; frame < 40; ++frame) {
            h.Step();
            ASSERT_EQ(s.animator->CurrentState(), kick) << "frame " << frame;
            // Keeps the largest sideways offset of the pose in either direction, so a kick that
            // swings out and returns still counts.
            rootX = std::max(rootX, std::fabs(s.animalRenderer->pose.values[0]));
            if (c.grounded) {
                EXPECT_EQ(s.animalTrans->localPosition(), Vector3::zero());
            }
        }
        if (c.grounded) {
            EXPECT_EQ(rootX, 0.0f) << "the kick moved the animal off its spot";
        } else {
            EXPECT_GT(rootX, 1.0f) << "the kick's own movement was lost";
        }
        // 40 + 4 = 44 steps, about 0.73 s, just past the limit.
        h.Step(4);  // 0.7 s after the last shot
        EXPECT_EQ(s.animator->CurrentState(), Shooter::AnimalName(c.animal) + " Idle");
        EXPECT_FALSE(s.waitingToIdle);
    }
}

TEST(Rider, WithoutAnAnimalTheBowStandsOnTheShooter) {
    BoardHarness plain(StraightLevel(20.0f, 20));
    EXPECT_FALSE(plain.shooter().HasAnimal());
    ASSERT_NE(plain.shooter().bowObject, nullptr);
    EXPECT_TRUE(plain.shooter().bowObject->activeSelf());
    ShootAway(plain);  // no animal to kick: nothing to trip over
    // One second is longer than the 0.7 s quiet spell, so the moment a rider would return to
    // idling passes too.
    plain.Step(60);

    RiderServices services(0);
    BoardHarness riding(StraightLevel(20.0f, 20), Riding(services));
    EXPECT_FALSE(riding.shooter().bowObject->activeSelf());
    // The animal turns with the shooter.
    EXPECT_TRUE(riding.shooter().animalTrans->IsChildOf(riding.shooter().trans));
}

}  // namespace
}  // namespace pellix::testing_board
