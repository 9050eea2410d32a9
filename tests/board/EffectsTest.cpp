// Board effects and floating labels, on a board with no window: pooled bursts, the intro trail
// and the label pool's limits.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "board/GameManager.h"
#include "board/InGameTextManager.h"
#include "board/ParticleManager.h"
#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace pellix {
namespace {

using engine::Vector3;

// A straight track of `length` along +x from the origin.
engine::VertexPath StraightTrack(float length) {
    // Four points on one line, a third apart: for length 10 they sit at x = 0, 3.33, 6.67 and 10.
    // The path's length then equals the argument, which the intro test confirms before relying on
    // it.
    const std::array<Vector3, 4> points = {Vector3(0, 0, 0), Vector3(length / 3, 0, 0),
                                           Vector3(2 * length / 3, 0, 0), Vector3(length, 0, 0)};
    return engine::VertexPath(engine::BezierPath(points));
}

// Runs a ParticleManager in a freshly reset engine against a bare GameManager. A test that needs
// tracks must put them in board._Paths before it calls LaunchGameIntro.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        effects = engine::GameObject::Create("ParticleManager")->AddComponent<ParticleManager>();
        effects->gm = &board;
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            engine::Engine::Frame(dt);
    }

    GameManager board;  // only its tracks are read
    ParticleManager* effects = nullptr;
};

TEST_F(EffectsTest, BurstPoolsStartSmallGrowWhenAllBusyAndReuseFinishedBursts) {
    // The pools are filled during the first frame, not by AddComponent, so their sizes mean
    // something only after it.
    Frames(1);
    EXPECT_EQ(effects->destroyParticles.size(), 3u);
    EXPECT_EQ(effects->explosionParticles.size(), 1u);

    // No frame runs between these calls, so the first three bursts are still playing when the
    // fourth is asked for and the pool grows from 3 to 4.
    for (int i = 0; i < 4; ++i)
        effects->PlayDestroyParticle(Vector3(static_cast<float>(i), 0, 0));
    ASSERT_EQ(effects->destroyParticles.size(), 4u) << "the fourth burst at once needs a new entry";
    // Every burst sits at its position plus the padding.
    EXPECT_FLOAT_EQ(effects->destroyParticles[3].trans->position().x, 3.0f);
    EXPECT_FLOAT_EQ(effects->destroyParticles[3].trans->position().y, -0.1f);

    // 90 frames at the default step are 1.5 s.
    Frames(90);  // every burst has stopped playing
    for (int i = 0; i < 4; ++i)
        effects->PlayDestroyParticle(Vector3(0, 0, static_cast<float>(i)));
    EXPECT_EQ(effects->destroyParticles.size(), 4u) << "finished bursts are reused";
    // The four entries were all restarted just above with no frame in between, so a fifth request
    // has to grow the pool again.
    effects->PlayDestroyParticle(Vector3::zero());
    EXPECT_EQ(effects->destroyParticles.size(), 5u);

    effects->PlayExplosionParticle(Vector3::zero());
    effects->PlayExplosionParticle(Vector3::zero());
    EXPECT_EQ(effects->explosionParticles.size(), 2u);
    EXPECT_TRUE(effects->explosionParticles[1].ps->isPlaying());
}

TEST_F(EffectsTest, BurstsUseTheirTemplates) {
    int made = 0;
    // Has to be set before the first frame, because the pool calls it once for each of its three
    // starting entries in that frame.
    effects->destroyTemplate = [&made](engine::Transform* parent) {
        made += 1;
        auto* ps =
            engine::GameObject::Create("Custom", parent)->AddComponent<engine::ParticleSystem>();
        ps->burstCount = 3;
        return ps;
    };
    Frames(1);
    EXPECT_EQ(made, 3);
    effects->PlayDestroyParticle(Vector3::zero(), engine::Color(1, 0, 0, 1));
    // The particles exist as soon as the burst is played, without a frame in between, and their
    // number is the template's burstCount.
    EXPECT_EQ(effects->destroyParticles[0].ps->particleCount(), 3);
    EXPECT_FLOAT_EQ(effects->destroyParticles[0].ps->startColor.g, 0.0f);
}

// Two tracks of lengths 10 and 20 served in turn: each trail stops once the shared distance
// has passed its track's length minus 0.3, play starts when both have, the trails go 2 s later.
TEST_F(EffectsTest, IntroTrailsStopShortOfEachExitThenPlayStartsAndTrailsGo) {
    board._Paths = {StraightTrack(10.0f), StraightTrack(20.0f)};
    ASSERT_NEAR(board._Paths[0].Length(), 10.0f, 1e-3f);
    ASSERT_NEAR(board._Paths[1].Length(), 20.0f, 1e-3f);
    const float dt = 1.0f / 600.0f;  // the shared distance grows 0.05 a frame
    // The fine time step keeps the limits below tight: two steps are 0.1 here, but would be 1.0 at
    // 60 frames a second.
    const float step = effects->trailSpeed * dt;

    bool started = false;
    effects->LaunchGameIntro([&started] { started = true; });
    float furthest0 = 0.0f;
    int frames = 0;
    // The longer track needs about 19.7 / 0.05 = 394 frames; the cap only ends the loop if play
    // never starts.
    while (!started && frames < 10000) {
        Frames(1, dt);
        frames += 1;
        // The trails are gone again some time after play starts, and may not exist yet on early
        // frames, so the list is checked before its first entry is read.
        if (!effects->introTrails.empty()) {
            furthest0 = std::max(furthest0, effects->introTrails[0]->transform()->position().x);
        }
        // A negative value means that this track's trail has not stopped yet.
        if (effects->introStoppedAt[1] < 0.0f) {
            EXPECT_FALSE(started) << "play must wait for the longer track's trail";
        }
    }
    ASSERT_TRUE(started);
    // Each track is served every other frame, so a trail stops within two steps past L - 0.3.
    EXPECT_GE(effects->introStoppedAt[0], 9.7f);
    // For the first track the window is 9.7 to 9.801: two steps of 0.05 plus a rounding margin.
    EXPECT_LT(effects->introStoppedAt[0], 9.7f + 2 * step + 1e-3f);
    EXPECT_GE(effects->introStoppedAt[1], 19.7f);
    EXPECT_LT(effects->introStoppedAt[1], 19.7f + 2 * step + 1e-3f);
    // introStoppedAt holds the shared distance, which has already passed the limit, while the
    // trail itself stays short of it. The turn that stops a trail must therefore not move it.
    EXPECT_LT(furthest0, 9.7f) << "a trail never runs past its track's end minus 0.3";
    EXPECT_GT(furthest0, 9.7f - 2 * step - 1e-3f);

    ASSERT_EQ(effects->introTrails.size(), 2u);
    // About 1140 frames, just short of the 2 s; the 120 or so that follow carry the time past it.
    Frames(static_cast<int>(1.9f / dt), dt);
    EXPECT_EQ(effects->introTrails.size(), 2u) << "the trails stay for 2 s after play starts";
    Frames(static_cast<int>(0.2f / dt), dt);
    EXPECT_TRUE(effects->introTrails.empty());
    EXPECT_FALSE(effects->introRunning);
}

TEST_F(EffectsTest, TheIntroWaitsWhileTheConsentPopupIsOpen) {
    board._Paths = {StraightTrack(10.0f)};
    struct Consent : BoardPresenter {
        bool open = true;
        bool ConsentShowing() override { return open; }
    } consent;
    board.presenter = &consent;
    bool& consentOpen = consent.open;
    bool started = false;
    effects->LaunchGameIntro([&started] { started = true; });
    // 600 frames are 10 s, while a track of length 10 needs only about a third of a second, so an
    // intro that ignored the popup would have finished long before.
    Frames(600);
    EXPECT_TRUE(effects->introTrails.empty()) << "no trail runs under the consent popup";
    EXPECT_FALSE(started);
    consentOpen = false;
    Frames(60);
    EXPECT_TRUE(started);
    // consent is a local that ends with this test, while board lives on through TearDown, so the
    // pointer to it must not stay behind.
    board.presenter = &BoardPresenter::Default();
}

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        texts = engine::GameObject::Create("Texts")->AddComponent<InGameTextManager>();
        texts->Initialize(nullptr);
    }
    void TearDown() override { engine::Engine::Reset(); }
    // Runs whole frames and rounds up, so a wait can be slightly longer than asked. The tests keep
    // their checks well away from the exact moment a label changes.
    void Seconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60.0f)
            engine::Engine::Frame(1.0f / 60.0f);
    }
    InGameTextManager* texts = nullptr;
};

TEST_F(LabelsTest, AFourthPointsLabelWithinASecondIsDroppedAndAFreedLabelServesAgain) {
    EXPECT_TRUE(texts->ShowPoints(Vector3(1, 0, 0), 30));
    Seconds(0.3f);
    EXPECT_TRUE(texts->ShowPoints(Vector3(2, 0, 0), 40));
    EXPECT_TRUE(texts->ShowPoints(Vector3(3, 0, 0), 50));
    // All three points labels are still showing, so the request is refused and counted, not
    // queued.
    EXPECT_FALSE(texts->ShowPoints(Vector3(4, 0, 0), 60));
    EXPECT_EQ(texts->requestsDropped, 1);
    EXPECT_EQ(texts->pointsTexts[0]->current, "+30");
    EXPECT_EQ(texts->pointsTexts[2]->current, "+50");

    // The first label lives about 1.5 s; then it takes the next request.
    Seconds(1.25f);
    // The first label is now about 1.55 s old and gone, but the second was shown 0.3 s later and
    // is only 1.25 s old.
    EXPECT_FALSE(texts->pointsTexts[0]->showing);
    EXPECT_TRUE(texts->pointsTexts[1]->showing);
    EXPECT_TRUE(texts->ShowPoints(Vector3(5, 0, 0), 70));
    // The freed label at index 0 is taken again, and the list does not grow.
    EXPECT_EQ(texts->pointsTexts[0]->current, "+70");
}

TEST_F(LabelsTest, SingleLabelsDropRequestsWhileBusyAndPlaceThemselvesByKind) {
    EXPECT_TRUE(texts->ShowCombo(Vector3(1, 0, 2), "Combo x1"));
    EXPECT_FALSE(texts->ShowCombo(Vector3(1, 0, 2), "Combo x2"));
    EXPECT_EQ(texts->comboText->current, "Combo x1");
    // Each kind has its own offset in z: a combo goes from 2 to 2.5, and praise below from 2 to 3.
    EXPECT_FLOAT_EQ(texts->comboText->origin.z, 2.5f);

    EXPECT_TRUE(texts->ShowPraise(Vector3(3, 0, 2), "Sweet!"));
    EXPECT_FLOAT_EQ(texts->praiseText->origin.x, 0.0f) << "praise is centred whatever x is";
    EXPECT_FLOAT_EQ(texts->praiseText->origin.z, 3.0f);

    EXPECT_TRUE(texts->ShowBonus(Vector3(3, 0, 2), "Bomb!"));
    EXPECT_FLOAT_EQ(texts->bonusText->origin.x, 3.0f);
    // Only the second combo was dropped. Each kind has a label of its own, so a showing combo does
    // not block praise or a bonus.
    EXPECT_EQ(texts->requestsDropped, 1);

    // Pop-in, hold, fade: full opacity until 1 s, gone by 1.5 s.
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(texts->bonusText->alpha, 1.0f);
    EXPECT_FLOAT_EQ(texts->bonusText->scale, 1.0f);
    // At about 1.25 s the label is halfway through its fade; the next wait takes it to about 1.55
    // s, past the end.
    Seconds(0.35f);
    EXPECT_LT(texts->bonusText->alpha, 1.0f);
    Seconds(0.3f);
    EXPECT_FALSE(texts->bonusText->showing);
}

}  // namespace
}  // namespace pellix
