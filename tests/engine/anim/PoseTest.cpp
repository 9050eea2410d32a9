#include <gtest/gtest.h>

#include "engine/anim/Puppet.h"
#include "engine/anim/RigFixture.h"

namespace pellix::engine::anim {
namespace {

// Within a thousandth of a pixel.
::testing::AssertionResult Near(Vector2 got, Vector2 want) {
    if ((got - want).magnitude() < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

Rig Fixture() {
    std::string why;
    auto rig = Rig::Parse(testing::FixtureRig().dump(), &why);
    EXPECT_TRUE(rig) << why;
    return *rig;
}

TEST(Pose, SamplesAtKeysBetweenThemAndPastTheEnds) {
    const Rig rig = Fixture();
    const int body = rig.FindPart("body"), arm = rig.FindPart("arm");
    struct Case {
        const char* clip;
        float time;
        int part;
        Channel channel;
        float value;
    };
    const Case cases[] = {
        {"Idle", 0, body, Channel::Rot, 0},
        {"Idle", 1, body, Channel::Rot, 10},        // on a key
        {"Idle", 0.25f, body, Channel::Rot, 2.5f},  // linear between keys
        {"Idle", 1.5f, body, Channel::Rot, 5},
        {"Idle", 2.5f, body, Channel::Rot, 5},           // a loop wraps
        {"Idle", -0.5f, body, Channel::Rot, 5},          // also backwards
        {"Idle", 0.25f, arm, Channel::Y, 4 * 0.15625f},  // smoothstep: 3t² - 2t³ at t = 1/4
        {"Idle", 0.5f, arm, Channel::Y, 2},
        {"Idle", 0.5f, arm, Channel::X, 0},  // no track: rest
        {"Idle", 0.5f, -1, Channel::ScaleY, 1},
        {"Land", 0.125f, -1, Channel::ScaleY, 0.75f},
        {"Land", 9, -1, Channel::ScaleY, 0.8f},  // holds its last key
        {"Kick", 0.2f, arm, Channel::Rot, 20},
    };
    Pose pose;
    for (const Case& c : cases) {
        SampleClip(rig, rig.clips[size_t(rig.FindClip(c.clip))], c.time, pose);
        EXPECT_NEAR(pose.Get(c.part, c.channel), c.value, 1e-4f) << c.clip << " at " << c.time;
    }
}

TEST(Pose, BlendsChannelByChannel) {
    const Rig rig = Fixture();
    Pose a, b, out;
    SampleClip(rig, rig.clips[size_t(rig.FindClip("Idle"))], 1, a);      // body rot 10, arm y 4
    SampleClip(rig, rig.clips[size_t(rig.FindClip("Land"))], 0.25f, b);  // root sy 0.5
    BlendPoses(a, b, 0.25f, out);
    EXPECT_FLOAT_EQ(out.Get(0, Channel::Rot), 7.5f);
    EXPECT_FLOAT_EQ(out.Get(1, Channel::Y), 3);
    EXPECT_FLOAT_EQ(out.Get(-1, Channel::ScaleY), 0.875f);
    EXPECT_FLOAT_EQ(out.Get(-1, Channel::ScaleX), 1);
}

// The map of a part: parent ∘ T(pivot + offset) R S T(-pivot); the root about the origin.
TEST(Pose, ChildrenFollowTheirParentsTurnAndSquash) {
    // Listed in draw order, a child may come before its parent (the arm behind the body).
    for (bool armFirst : {false, true}) {
        SCOPED_TRACE(armFirst ? "arm listed first" : "body listed first");
        nlohmann::json json = testing::FixtureRig();
        json["parts"][1]["image"] = "arm.png";
        if (armFirst) std::swap(json["parts"][0], json["parts"][1]);
        std::string why;
        auto parsed = Rig::Parse(json.dump(), &why);
        ASSERT_TRUE(parsed) << why;
        const Rig& rig = *parsed;
        ASSERT_EQ(rig.parts[size_t(rig.FindPart("arm"))].image, "arm");
        const int body = rig.FindPart("body"), arm = rig.FindPart("arm");
        Pose pose;
        pose.Reset(rig);
        auto set = [&](int part, Channel c, float v) {
            pose.values[size_t(part + 1) * kChannels + size_t(c)] = v;
        };
        Affine2D m[2];
        PartTransforms(rig, pose, m);
        EXPECT_TRUE(Near(m[arm].Apply({300, 250}), Vector2{300, 250}));  // rest: identity

        set(arm, Channel::Rot, 90);  // the arm turns clockwise about its shoulder (250, 250)
        PartTransforms(rig, pose, m);
        EXPECT_TRUE(Near(m[arm].Apply({300, 250}), Vector2{250, 300}));
        EXPECT_TRUE(Near(m[body].Apply({300, 250}), Vector2{300, 250}));  // the body does not

        set(body, Channel::ScaleX, 2);  // the body stretches about (200, 260): the arm goes with it
        set(body, Channel::X, 10);
        PartTransforms(rig, pose, m);
        EXPECT_TRUE(Near(m[arm].Apply({300, 250}), Vector2{310, 300}));
        EXPECT_TRUE(Near(m[arm].Apply({250, 250}), Vector2{310, 250}));

        pose.Reset(rig);
        set(-1, Channel::ScaleY, 0.5f);  // the root squashes about the feet (200, 370)
        set(-1, Channel::Y, -20);
        PartTransforms(rig, pose, m);
        EXPECT_TRUE(Near(m[body].Apply({200, 370}), Vector2{200, 350}));
        EXPECT_TRUE(Near(m[arm].Apply({250, 250}), Vector2{250, 290}));
    }
}

}  // namespace
}  // namespace pellix::engine::anim
