// The charging booster button: how feeds add up, the ring catching up on frame time, the ready
// state and its tap, the charge kept after a use, and feeds that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "boardview/RefillBooster.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"

namespace pellix {
namespace {

// Feeds a charging booster button by hand and follows its charge, its ring and its taps over
// frames. Fill raises the charge and decides readiness within the call, while the ring catches up
// in later frames, and only then can the button be tapped. A use ends the ready state but leaves
// the charge in place. The fixture builds a new button for each test and puts the time scale back
// to 1, because one test stops time.
class RefillBoosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Time::SetTimeScale(1);
        w = RefillBooster::Create(engine::CreateCanvas("Test")->transform(), "Boosters/Tnt", {0, 0},
                                  110);
        engine::Engine::Frame(1.0f / 60);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Engine::Reset();
    }
    // Can go past the asked time by up to a frame, so checks made in the middle of the ring's run
    // need a tolerance larger than 1/60.
    void Run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds; t += dt)
            engine::Engine::Frame(dt);
    }
    // Exact comparison works because the icon is expected to carry one of the two constants; a
    // blend between them would fail.
    static bool SameColor(engine::Color a, engine::Color b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    RefillBooster* w = nullptr;
};

TEST_F(RefillBoosterTest, FeedsAddUpToAFullRingAndReadyOnTheCallThatFillsIt) {
    struct Case {
        std::vector<float> feeds;
        int readyOnCall;  // 1-based; 0: never
        float target;
    };
    const Case cases[] = {
        {{7, 7, 7}, 3, 1.0f},  // 0.35 + 0.35 + 0.35, capped
        {{20}, 1, 1.0f},       // exactly full
        {{10, 9.99f}, 0, 0.9995f}, {{1, 1, 1}, 0, 0.15f},
        {{500}, 1, 1.0f},  // far over: capped, not wrapped
    };
    for (const Case& c : cases) {
        // Clears the ready state left by the case before; feeds are ignored while the button is
        // ready.
        w->Initialize();
        int readyAt = 0;
        for (size_t i = 0; i < c.feeds.size(); ++i) {
            // A full ring takes 20 points, so 7 adds 0.35: three such feeds reach 0.35, 0.70 and
            // 1.05, capped to 1, and the third call makes it ready. No frame runs in between, so
            // Fill itself must set the flag.
            w->Fill(c.feeds[i]);
            if (w->isReady && readyAt == 0) readyAt = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(readyAt, c.readyOnCall) << c.feeds.size() << " feeds";
        EXPECT_NEAR(w->fillAmount, c.target, 1e-5f);
        EXPECT_LE(w->fillAmount, 1.0f);
    }
}

TEST_F(RefillBoosterTest, RingCatchesUpOnFrameTimeThenLightsTheIconAndPops) {
    w->Fill(20);
    EXPECT_TRUE(w->isReady);
    EXPECT_FALSE(w->canTap) << "tappable only once the ring has caught up";
    // The ring covers a full turn in one second, so it stands near one half here; the next stretch
    // brings the total to 1.05 seconds, just past full.
    Run(0.5f);
    EXPECT_NEAR(w->fillCircle->fillAmount, 0.5f, 0.03f);
    EXPECT_TRUE(SameColor(w->mainIcon->color, RefillBooster::notReadyColor));
    EXPECT_FALSE(w->canTap);
    Run(0.55f);
    EXPECT_FLOAT_EQ(w->fillCircle->fillAmount, 1.0f);
    EXPECT_FALSE(w->isFilling);
    EXPECT_TRUE(w->canTap);
    EXPECT_TRUE(SameColor(w->mainIcon->color, RefillBooster::readyColor));
    Run(0.2f);  // inside the pop
    EXPECT_GT(w->mainIconRect->localScale().x, 1.02f);
    EXPECT_LE(w->mainIconRect->localScale().x, 1.1f + 1e-4f);
    // About 1.65 seconds in total: the pop must have ended with the icon at exactly its normal
    // size.
    Run(0.4f);
    EXPECT_FLOAT_EQ(w->mainIconRect->localScale().x, 1.0f);
}

TEST_F(RefillBoosterTest, PausedTimeHoldsTheRing) {
    w->Fill(10);
    // Frames still run at scale 0 but scaled time stands still, so a ring driven by unscaled time
    // would move here.
    engine::Time::SetTimeScale(0);
    Run(1.0f);
    EXPECT_FLOAT_EQ(w->fillCircle->fillAmount, 0.0f);
    engine::Time::SetTimeScale(1);
    // Ten points are half a ring, which takes half a second; the spare tenth shows that the ring
    // stops at its target.
    Run(0.6f);
    EXPECT_FLOAT_EQ(w->fillCircle->fillAmount, 0.5f);
    EXPECT_FALSE(w->isFilling);
    EXPECT_FALSE(w->canTap) << "half a ring is not ready";
}

TEST_F(RefillBoosterTest, TapUsesOnceKeepsTheChargeAndTheNextFeedReadiesAtOnce) {
    int used = 0;
    w->onUse = [&] { ++used; };
    w->button->Click();
    EXPECT_EQ(used, 0) << "an empty ring cannot be used";
    w->Fill(20);
    w->button->Click();
    EXPECT_EQ(used, 0) << "not before the ring has caught up";
    Run(1.1f);
    // Two clicks with no frame between them: the first must clear the ready state at once, or the
    // booster would be used twice for one charge.
    w->button->Click();
    w->button->Click();
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(w->isReady);
    EXPECT_FALSE(w->canTap);
    EXPECT_FALSE(w->Use());
    EXPECT_TRUE(SameColor(w->mainIcon->color, RefillBooster::notReadyColor));
    EXPECT_FLOAT_EQ(w->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(w->fillCircle->fillAmount, 1.0f);

    // The charge is still full after the use, so even a tiny feed makes the button ready again.
    // One frame is still needed before it can be tapped.
    w->Fill(0.01f);
    EXPECT_TRUE(w->isReady);
    engine::Engine::Frame(1.0f / 60);
    EXPECT_TRUE(w->canTap) << "the kept charge needs no refill time";
    w->button->Click();
    EXPECT_EQ(used, 2);
}

TEST_F(RefillBoosterTest, FeedsWhileReadyAndFeedsThatAreNotAPositiveNumberChangeNothing) {
    // NaN compares false with everything, so a plain test for zero or less lets it through, and
    // once added it would spoil the charge for good. Infinity would be capped to a full ring.
    const float bad[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    w->Fill(4);
    for (float b : bad)
        w->Fill(b);
    EXPECT_NEAR(w->fillAmount, 0.2f, 1e-6f);
    EXPECT_FALSE(w->isReady);

    // 4 and 16 points make 0.2 + 0.8, exactly full, which also shows that the refused feeds left
    // nothing behind.
    w->Fill(16);
    Run(1.1f);
    ASSERT_TRUE(w->canTap);
    w->Fill(5);
    EXPECT_FLOAT_EQ(w->fillAmount, 1.0f);
    EXPECT_FALSE(w->isFilling) << "ignored while ready";
    EXPECT_TRUE(w->canTap);

    // Called while the button is ready and tappable, so the reset has to clear the charge, the
    // drawn ring and all three flags.
    w->Initialize();
    EXPECT_FLOAT_EQ(w->fillAmount, 0.0f);
    EXPECT_FLOAT_EQ(w->fillCircle->fillAmount, 0.0f);
    EXPECT_FALSE(w->isReady || w->canTap || w->isFilling);
}

}  // namespace
}  // namespace pellix
