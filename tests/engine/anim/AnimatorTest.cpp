#include <gtest/gtest.h>

#include "engine/anim/Puppet.h"
#include "engine/anim/RigFixture.h"
#include "support/CountingNew.h"

namespace pellix::engine::anim {
namespace {

PuppetModelPtr Model() {
    std::string why;
    auto rig = Rig::Parse(testing::FixtureRig().dump(), &why);
    EXPECT_TRUE(rig) << why;
    auto model = std::make_shared<PuppetModel>();
    model->rig = std::move(*rig);
    model->textures.resize(model->rig.parts.size());
    return model;
}

void Advance(Animator& a, float seconds, float dt = 1.0f / 64) {
    for (float t = 0; t < seconds - 1e-6f; t += dt)
        a.Update(dt);
}

TEST(Animator, StartsInTheEntryAndPlaysStates) {
    Animator a(Model());
    EXPECT_EQ(a.CurrentState(), "Idle");
    Advance(a, 0.5f);
    EXPECT_NEAR(a.NormalizedTime(), 0.25f, 1e-4f);
    EXPECT_NEAR(a.pose().Get(0, Channel::Rot), 5, 1e-3f);
    Advance(a, 2);
    EXPECT_NEAR(a.NormalizedTime(), 1.25f, 1e-4f);  // loops count on
    EXPECT_NEAR(a.pose().Get(0, Channel::Rot), 5, 1e-3f);

    EXPECT_FALSE(a.Play("Sleep"));
    EXPECT_FALSE(a.Play("Kick", 1));
    EXPECT_EQ(a.CurrentState(), "Idle");
    ASSERT_TRUE(a.Play("Kick", 0, 0.5f, 0));
    EXPECT_EQ(a.CurrentState(), "Kick");
    EXPECT_NEAR(a.pose().Get(1, Channel::Rot), 20, 1e-3f);  // shown at once, before any Update
    Advance(a, 1);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1);  // a non-looping clip holds its last frame
    EXPECT_NEAR(a.pose().Get(1, Channel::Rot), 40, 1e-3f);
}

TEST(Animator, TransitionsFireOnFlagsAtEndAndFromAnyState) {
    Animator a(Model());
    a.Play("Fall", 0, 0, 0);
    Advance(a, 0.5f);
    EXPECT_EQ(a.CurrentState(), "Fall");  // no flag yet
    a.SetBool("Land", true);
    EXPECT_TRUE(a.GetBool("Land"));
    a.Update(0.01f);
    EXPECT_EQ(a.CurrentState(), "Land");
    Advance(a, 0.45f);
    EXPECT_EQ(a.CurrentState(), "Land");
    Advance(a, 0.1f);
    EXPECT_EQ(a.CurrentState(), "Success");  // Land ended

    // From any state; the first listed that fires wins (Celebrate before Idle).
    a.Play("Kick", 0, 0, 0);
    a.SetBool("Idle", true);
    a.SetBool("Celebrate", true);
    a.Update(0.01f);
    EXPECT_EQ(a.CurrentState(), "Success");
    a.Update(0.01f);  // already in Success: Celebrate is passed over, and Idle fires
    EXPECT_EQ(a.CurrentState(), "Idle");
    a.SetBool("Celebrate", false);
    const float before = a.NormalizedTime();
    Advance(a, 0.25f);
    EXPECT_EQ(a.CurrentState(), "Idle");
    EXPECT_NEAR(a.NormalizedTime(), before + 0.125f, 1e-3f);  // Idle -> Idle does not restart
    EXPECT_FALSE(a.GetBool("Unknown"));
}

TEST(Animator, CrossFadesOverTheBlend) {
    Animator a(Model());
    Advance(a, 1);  // Idle at 1 s: body rot 10
    ASSERT_TRUE(a.Play("Kick", 0, 0.5f, 0.2f));
    EXPECT_TRUE(a.InTransition());
    EXPECT_NEAR(a.pose().Get(0, Channel::Rot), 10, 1e-3f);  // all Idle at the start
    a.Update(0.1f);
    // Halfway: Idle at 1.1 s (body 9, arm y 4) and Kick at 0.3 s (arm rot 30, body 0) half each.
    EXPECT_NEAR(a.pose().Get(0, Channel::Rot), 4.5f, 1e-3f);
    EXPECT_NEAR(a.pose().Get(1, Channel::Rot), 15, 1e-3f);
    EXPECT_NEAR(a.pose().Get(1, Channel::Y), 2, 1e-3f);
    a.Update(0.1f);
    EXPECT_FALSE(a.InTransition());
    EXPECT_NEAR(a.pose().Get(0, Channel::Rot), 0, 1e-3f);
    EXPECT_NEAR(a.pose().Get(1, Channel::Rot), 40, 1e-3f);

    // A cut into a running fade fades on from what showed, without a jump.
    a.Play("Idle", 0, 0.5f, 0.2f);  // body rot 10 at 1 s
    a.Update(0.1f);
    const float shown = a.pose().Get(0, Channel::Rot);
    a.Play("Success", 0, 0, 0.2f);
    EXPECT_FLOAT_EQ(a.pose().Get(0, Channel::Rot), shown);
}

TEST(Animator, UpdateDoesNotAllocate) {
    auto model = Model();
    Animator a(model);
    Pose p, q, out;
    SampleClip(model->rig, model->rig.clips[0], 0, p);
    SampleClip(model->rig, model->rig.clips[1], 0, q);
    BlendPoses(p, q, 0.5f, out);
    a.SetBool("Land", false);
    Advance(a, 0.5f);

    pellix::testing_alloc::allocations = 0;
    pellix::testing_alloc::counting = true;
    for (int round = 0; round < 3; ++round) {
        a.Play("Fall", 0, 0, 0.1f);
        Advance(a, 0.3f);
        a.SetBool("Land", true);  // Fall -> Land -> Success, with fades
        Advance(a, 1);
        a.SetBool("Land", false);
        a.SetBool("Idle", true);
        Advance(a, 0.5f);
        a.SetBool("Idle", false);
        SampleClip(model->rig, model->rig.clips[2], 0.3f, p);
        BlendPoses(p, q, 0.3f, out);
    }
    pellix::testing_alloc::counting = false;
    EXPECT_EQ(a.CurrentState(), "Idle");
    EXPECT_EQ(pellix::testing_alloc::allocations.load(), 0);
}

}  // namespace
}  // namespace pellix::engine::anim
