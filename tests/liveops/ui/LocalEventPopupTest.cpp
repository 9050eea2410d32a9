// The event popup on the real UI layer, headless: it opens and closes, the bar and count follow
// the progress (and grow by the last level's items), the claim pays once and its button goes.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/loc/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "liveops/LiveOpsFixture.h"
#include "liveops/ui/LocalEventPopup.h"
#include "liveops/ui/LocalEventWidgetView.h"

namespace pellix::testing {
namespace {

// Adds the UI layer to the store, clock and manager of LiveOpsTest. English is loaded because the
// tests compare whole label texts, and the screen size is fixed so that layout does not depend on
// the machine.
class LocalEventPopupTest : public LiveOpsTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the engine and installs the preference store before any
        // UI is set up.
        LiveOpsTest::SetUp();
        engine::UI::Reset();
        engine::Localization::Get().LoadDefault();
        engine::Localization::Get().SetLanguage("en");
        engine::Screen::SetSize(540, 1170);
    }
    void TearDown() override {
        // Reverse order of SetUp: the UI is dropped before the base resets the engine.
        engine::UI::Reset();
        LiveOpsTest::TearDown();
    }
    // A weekly event (Monday, 7 days) with 50 to collect and three kinds of reward; the clock
    // stands on a Wednesday, so its period began on day 12.
    LocalEvent Weekly() {
        LocalEvent e = Event(LocalEventType::FinishXLevels, 50, 1, 7);
        e.coins = 200;
        e.booster1 = 1;
        e.minutesUnlimitedLives = 30;
        e.eventIcon = "Events/FinishXLevels";
        return e;
    }
    // Stores a record with one tracked event; the le lists run in parallel, so each gets exactly
    // one entry. The date 12 is the day of the year on which Weekly's period began. Call it before
    // StartApp, which throws away the player in memory and reads the store again.
    void Track(int32_t collected) {
        PlayerData& p = Player();
        p.leTypes = {"FinishXLevels"};
        p.leDates = {12};
        p.leCollected = {collected};
        p.leClaimed = {false};
        p.leShown = {true};
        SaveManager::SavePlayerData();
    }
    // Steps whole frames of 1/60 s, so 0.5 gives about 30 frames and animations advance without
    // real waiting.
    static void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60)
            engine::Engine::Frame(1.0f / 60);
    }
    // A null component counts as not shown, and so does one whose parent is switched off.
    static bool Shown(engine::Component* c) {
        return c != nullptr && c->gameObject()->activeInHierarchy();
    }
};

TEST_F(LocalEventPopupTest, AnOngoingEventShowsItsProgressAndClosesOnce) {
    Track(12);
    StartApp({Weekly()}).DisplayLocalEvents();
    int closed = 0;
    // Nothing is claimed in this mode, so the callback must receive an empty list. The last
    // argument is the remaining time as text, which the popup puts after "Ends in".
    LocalEventPopup* popup = LocalEventPopup::Open(
        LocalEventType::FinishXLevels, LocalEventPopup::Mode::Ongoing,
        [&](const GrantedRewards& g) {
            ++closed;
            EXPECT_TRUE(g.empty());
        },
        "1:02:03");
    ASSERT_NE(popup, nullptr);
    // Long enough for the opening animation to bring the panel to full scale, which is checked
    // next.
    Run(0.5f);
    EXPECT_FLOAT_EQ(popup->animator->panel->localScale().x, 1.0f);
    EXPECT_EQ(popup->countText->main->text, "<b>12/50</b>");
    EXPECT_EQ(popup->timerLabel->main->text, "Ends in 1:02:03");
    // The bar's fill is 12/50 of the groove.
    const float groove = 340 - 12;
    // 328 * 12 / 50 = 78.72, with half a unit of tolerance.
    EXPECT_NEAR(popup->barFill->rectTransform()->sizeDelta.x, groove * 12 / 50, 0.5f);
    EXPECT_FALSE(Shown(popup->claimButton));
    ASSERT_TRUE(Shown(popup->closeButton));
    // Three reward cards: coins, the TNT booster, the lives.
    EXPECT_EQ(popup->rewards->children().size(), 3u);

    popup->closeButton->Click();
    popup->closeButton->Click();  // a second tap while it pops out changes nothing
    Run(0.5f);
    EXPECT_EQ(engine::GameObject::Find("LocalEventPopup"), nullptr);
    EXPECT_EQ(LocalEventPopup::instance, nullptr);
    EXPECT_EQ(closed, 1);
}

TEST_F(LocalEventPopupTest, TheBarGrowsByTheLastLevelsItemsOnceThenStays) {
    Track(10);
    LocalLiveOpsManager& m = StartApp({Weekly()});
    m.DisplayLocalEvents();
    // Each win adds one to this event whatever the stars, so 10 becomes 12. Only the second win
    // counts as just collected, so the popup starts at 12 - 1 = 11 and not at 10.
    WinLevel(2);
    WinLevel(2);
    LocalEventPopup* popup =
        LocalEventPopup::Open(LocalEventType::FinishXLevels, LocalEventPopup::Mode::Ongoing);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->shownCount, 11);  // the last level's one item still to come
    Run(1.2f);
    EXPECT_EQ(popup->shownCount, 12);
    EXPECT_EQ(popup->countText->main->text, "<b>12/50</b>");
    // Playing the animation clears the pending items in the manager, not just in the popup, which
    // is why the next popup starts at 12.
    EXPECT_EQ(m.CurrentEvents().at(LocalEventType::FinishXLevels).justCollectedItems, 0);
    popup->Close();
    Run(0.5f);
    // Shown again: nothing to animate.
    popup = LocalEventPopup::Open(LocalEventType::FinishXLevels, LocalEventPopup::Mode::Ongoing);
    EXPECT_EQ(popup->shownCount, 12);
}

TEST_F(LocalEventPopupTest, TheClaimPaysOnceTheButtonGoesAndOkHandsOverWhatWasPaid) {
    Track(50);
    LocalLiveOpsManager& m = StartApp({Weekly()});
    const auto queued = m.DisplayLocalEvents();
    // The target of 50 is already reached, so the manager itself queues the won popup; the size is
    // asserted before queued[0] is used.
    ASSERT_EQ(queued.size(), 1u);
    ASSERT_EQ(queued[0].kind, LocalLiveOpsManager::QueuedPopup::Kind::WonLocalEvent);
    GrantedRewards handed;
    int closed = 0;
    LocalEventPopup* popup = LocalEventPopup::Open(queued[0], [&](const GrantedRewards& g) {
        handed = g;
        ++closed;
    });
    ASSERT_NE(popup, nullptr);
    Run(0.5f);
    EXPECT_FALSE(Shown(popup->closeButton));
    EXPECT_FALSE(Shown(popup->countText));  // the bar is off in the won state
    EXPECT_EQ(popup->description->main->text, "You made it!");
    ASSERT_TRUE(Shown(popup->claimButton));
    const int32_t coins = Player().coins;

    popup->claimButton->Click();
    EXPECT_FALSE(Shown(popup->claimButton));
    EXPECT_TRUE(Shown(popup->okButton));
    // Called directly because the button is hidden by now; the popup has to refuse a second claim
    // by itself.
    popup->Claim();  // again: nothing more
    EXPECT_EQ(Player().coins, coins + 200);
    // Read back from the store: coins and the claimed flag are both saved at the claim, before OK
    // is pressed.
    EXPECT_EQ(Saved().coins, coins + 200);
    EXPECT_TRUE(Saved().leClaimed.at(0));
    const GrantedRewards paid = {{"coins", 200}, {"booster1", 1}, {"unlimitedLives", 30}};
    EXPECT_EQ(popup->granted, paid);
    EXPECT_EQ(popup->rewards->children().size(), 3u);

    popup->okButton->Click();
    Run(0.5f);
    EXPECT_EQ(closed, 1);
    // The callback gets the same list that was paid, and only once the popup closes.
    EXPECT_EQ(handed, paid);
    // The claimed event is done for this period: reopening it pays nothing.
    popup = LocalEventPopup::Open(LocalEventType::FinishXLevels, LocalEventPopup::Mode::Won);
    ASSERT_NE(popup, nullptr);
    // This is a new popup that saw no earlier claim, so the refusal has to come from the event's
    // own claimed state.
    popup->Claim();
    EXPECT_TRUE(popup->granted.empty());
    EXPECT_EQ(Player().coins, coins + 200);
}

TEST_F(LocalEventPopupTest, NothingOpensForAnUntrackedEventOrWithoutTheManager) {
    // SetUp makes no manager, so this call runs without one.
    EXPECT_EQ(LocalEventPopup::Open(LocalEventType::Bomb, LocalEventPopup::Mode::Ongoing), nullptr);
    // Now there is a manager, but Track was not called and DisplayLocalEvents has not run, so the
    // event is not tracked.
    StartApp({Weekly()});
    EXPECT_EQ(LocalEventPopup::Open(LocalEventType::FinishXLevels, LocalEventPopup::Mode::Ongoing),
              nullptr);
    // A refused Open must not leave a half-built popup in the scene.
    EXPECT_EQ(engine::GameObject::Find("LocalEventPopup"), nullptr);
}

TEST(LocalEventWidgetTimer, HoursOnlyWhenThereAreAny) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // 3661 s is 1 h 1 min 1 s and 309 s is 5 min 9 s. Hours are not folded into days, so 90000 s
    // reads 25 hours, and a negative time shows as zero.
    const Case cases[] = {
        {3661, "1:01:01"}, {309, "05:09"}, {1, "00:01"}, {-5, "00:00"}, {90000, "25:00:00"}};
    for (const Case& k : cases)
        EXPECT_EQ(LocalEventWidgetView::TimerText(k.seconds), k.text) << k.seconds;
}

TEST_F(LocalEventPopupTest, AWidgetTicksOpensItsEventAndGoesAtZero) {
    Track(3);
    LocalLiveOpsManager& m = StartApp({Weekly()});
    m.DisplayLocalEvents();
    engine::Canvas* home = engine::CreateCanvas("Home");
    // The 3 is the number of seconds left, hence "00:03" below.
    LocalEventWidgetView* w =
        MakeLocalEventWidget(home->transform(), {LocalEventType::FinishXLevels, 3, -1}, {0, 0});
    EXPECT_EQ(w->timerstr, "00:03");
    w->button->Click();
    ASSERT_NE(LocalEventPopup::instance, nullptr);
    EXPECT_EQ(w->localEventPopup, LocalEventPopup::instance);
    // Just over one second, so the widget ticks once and passes its new time on to the popup it
    // opened.
    Run(1.05f);
    EXPECT_EQ(LocalEventPopup::instance->timerLabel->main->text, "Ends in 00:02");
    bool expired = false;
    w->onExpired = [&] { expired = true; };
    // With the first run this makes 3.15 s, past the three seconds the widget had; it reports the
    // expiry and removes itself.
    Run(2.1f);
    EXPECT_TRUE(expired);
    EXPECT_EQ(engine::GameObject::Find("EventWidget"), nullptr);
}

}  // namespace
}  // namespace pellix::testing
