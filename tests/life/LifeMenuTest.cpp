// The heart on the home screen and the life popup: what they show, their countdowns and the coin
// refill.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "engine/scene/GameObject.h"

namespace pellix::testing {
namespace {

using LifeMenuTest = LifeTest;

// Drives LifeMenu and LifePopup with simulated frames and a test clock, then compares their text
// fields with the player record. A case sets the lives and the age of the refill start through
// Player, calls Initialize or Create, and lets RunSeconds move the countdown. Time has two
// sources: frames tick the countdown, while the clock decides how many lives are due when a menu
// catches up. Tests that need both to agree turn on SetFollowFrames first. The expected times rest
// on a 20-minute interval, and Saved and writeCount tell whether a change also reached the store.
TEST_F(LifeMenuTest, InitializeShowsLivesAfterTheRefillClockCaughtUp) {
    struct Case {
        const char* name;
        int32_t lives, secondsAgo;
        const char* wantCount;
        const char* wantTimer;
        // Seconds by which the refill start moves. It moves by whole intervals, so the 10 minutes
        // left over from 50 still count toward the next life. It stays put when the lives fill up
        // or none arrives.
        int32_t wantStartMovedBy;
        bool wantSaved;
    };
    // In the last case the start lies 90 seconds ahead of the clock, so the wait is 1200 + 90 =
    // 1290 seconds, shown as 21:30.
    const Case cases[] = {
        {"3 of 5, 45 minutes ago: full", 3, 45 * kMinute, "5", "Full", 0, true},
        {"1 of 5, 50 minutes ago: 3, next in 10:00", 1, 50 * kMinute, "3", "10:00", 40 * kMinute,
         true},
        {"2 of 5, 7 minutes ago: no change", 2, 7 * kMinute, "2", "13:00", 0, false},
        {"full lives", 5, 0, "5", "Full", 0, false},
        {"clock set back: more than an interval", 2, -90, "2", "21:30", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        PlayerData& p = Player(c.lives, c.secondsAgo);
        const int32_t start = p.lifeTimestamp;
        LifeMenu* menu = MakeLifeMenu();
        int changes = 0;
        menu->onChanged = [&changes] { ++changes; };
        menu->Initialize();
        EXPECT_EQ(menu->lifeCountText, c.wantCount);
        EXPECT_TRUE(menu->lifeCountShown);
        EXPECT_FALSE(menu->hasInfLife);
        EXPECT_EQ(menu->timerText, c.wantTimer);
        EXPECT_EQ(p.lifeTimestamp - start, c.wantStartMovedBy);
        // Initialize saves once if the catch-up changed the lives. Otherwise the record is left
        // unwritten.
        EXPECT_EQ(store->writeCount, c.wantSaved ? 1 : 0);
        EXPECT_GT(changes, 0);
    }
}

TEST_F(LifeMenuTest, CountdownGivesLivesAndStopsWhenFull) {
    clock.SetFollowFrames(true);
    // Two of the 1200 seconds are left, so the first life arrives on the second tick.
    PlayerData& p = Player(3, kInterval - 2);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(menu->timerText, "0:02");
    RunSeconds(1);
    EXPECT_EQ(menu->timerText, "0:01");
    EXPECT_EQ(p.lives, 3);

    // After 0:01 the life arrives and the next interval shows in full.
    RunSeconds(1);
    EXPECT_EQ(p.lives, 4);
    EXPECT_EQ(menu->lifeCountText, "4");
    EXPECT_EQ(menu->timerText, "20:00");
    // The new interval starts at the arrival itself. The clock agrees with it because it follows
    // the frames.
    EXPECT_EQ(p.lifeTimestamp, static_cast<int32_t>(clock.UtcNowSeconds()));
    EXPECT_EQ(Saved().lives, 4);

    RunSeconds(kInterval);
    EXPECT_EQ(p.lives, 5);
    EXPECT_EQ(menu->timerText, "Full");
    EXPECT_EQ(Saved().lives, 5);
    EXPECT_EQ(engine::Engine::routineCount(), 0u);  // the countdown ended by itself
}

TEST_F(LifeMenuTest, ANewInitializeDoesNotTickBesideTheOldCountdown) {
    // The clock stands still here and only frames run, so the life has to arrive by the
    // countdown's own ticks.
    PlayerData& p = Player(2, kInterval - 2);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    menu->Initialize();
    menu->Initialize();
    EXPECT_EQ(menu->timerText, "0:02");
    RunSeconds(2);
    EXPECT_EQ(p.lives, 3);  // one arrival, not one per Initialize
    RunSeconds(10);
    // Ten seconds off a fresh 20:00. Three countdowns ticking side by side would have taken off
    // thirty.
    EXPECT_EQ(menu->timerText, "19:50");
    EXPECT_EQ(p.lives, 3);
}

TEST_F(LifeMenuTest, InfiniteLivesHideTheCountAndFallBackWhenTheyEnd) {
    PlayerData& p = Player(1, 30 * kMinute);
    SaveManager::SetInfiniteLife(1);  // 1 minute after a 55-second grace
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_TRUE(menu->hasInfLife);
    EXPECT_FALSE(menu->lifeCountShown);
    // 60 + 55 = 115 seconds are left, and the label drops the odd seconds.
    EXPECT_EQ(menu->timerText, "1m");
    EXPECT_EQ(menu->OpenLifePopup(), nullptr);  // nothing to refill during infinite lives

    RunSeconds(56);
    // 115 - 56 = 59 seconds, less than a whole minute.
    EXPECT_EQ(menu->timerText, "0m");
    // The period ends on screen: the normal heart, and the refill clock catches up (30 minutes
    // plus the two on screen: one life, next one 8 minutes later).
    clock.Advance(116);
    // The clock is now past the end at 115 seconds, but the countdown on screen still has 59
    // seconds to run.
    RunSeconds(60);
    EXPECT_FALSE(menu->hasInfLife);
    EXPECT_TRUE(menu->lifeCountShown);
    EXPECT_EQ(p.lives, 2);
    EXPECT_EQ(menu->lifeCountText, "2");
    // 1800 + 116 = 1916 seconds have passed since the start. One life uses 1200, and the other 716
    // leave 484 to wait, which is 8:04.
    EXPECT_EQ(menu->timerText, "8:04");
}

TEST_F(LifeMenuTest, LongInfinitePeriodShowsHours) {
    Player(5);
    SaveManager::SetInfiniteLife(125);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    // 125 minutes and the 55-second grace make 7555 seconds: 2 hours, 5 minutes and 55 seconds
    // that are not shown.
    EXPECT_EQ(menu->timerText, "2h 5m");
}

TEST_F(LifeMenuTest, OpenedPopupIsFedByTheHomeScreenCountdown) {
    clock.SetFollowFrames(true);
    PlayerData& p = Player(4, kInterval - 3);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    LifePopup* popup = menu->OpenLifePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menu->lifePopup, popup);
    EXPECT_EQ(LifePopup::instance, popup);
    EXPECT_EQ(popup->timerText, "0:03");
    EXPECT_EQ(popup->lifeCountText, "4");
    EXPECT_EQ(popup->titleText, "More lives");
    EXPECT_EQ(popup->priceText, "100");
    EXPECT_TRUE(popup->captionShown);

    RunSeconds(1);
    EXPECT_EQ(popup->timerText, "0:02");
    RunSeconds(2);  // the countdown at 0:01 with 4 of 5 lives: full one second later
    EXPECT_EQ(p.lives, 5);
    EXPECT_EQ(menu->timerText, "Full");
    EXPECT_EQ(popup->timerText, "Full");
    EXPECT_FALSE(popup->captionShown);
    EXPECT_EQ(popup->lifeCountText, "5");

    popup->Close();
    // Both pointers are expected to be null after this frame, not straight after Close.
    engine::Engine::Frame(0.25f);
    EXPECT_EQ(menu->lifePopup, nullptr);
    EXPECT_EQ(LifePopup::instance, nullptr);
    EXPECT_EQ(menu->OpenLifePopup(), nullptr);  // full lives: nothing opens
}

TEST_F(LifeMenuTest, PopupOnTheBoardCountsDownItself) {
    clock.SetFollowFrames(true);
    PlayerData& p = Player(0, kInterval - 2);
    // No LifeMenu exists here, so the popup has to count down, add the life and save it without
    // one.
    LifePopup* popup = LifePopup::Create();
    EXPECT_EQ(popup->titleText, "Out of lives");
    EXPECT_EQ(popup->lifeCountText, "0");
    EXPECT_EQ(popup->timerText, "0:02");
    RunSeconds(2);
    EXPECT_EQ(p.lives, 1);
    EXPECT_EQ(popup->lifeCountText, "1");
    EXPECT_EQ(popup->timerText, "20:00");
    EXPECT_TRUE(popup->captionShown);
    EXPECT_EQ(Saved().lives, 1);
}

TEST_F(LifeMenuTest, PopupPopsInOverHalfASecond) {
    Player(2, 60);
    LifePopup* popup = LifePopup::Create();
    popup->popInCurve = [](float t) { return t * t; };
    EXPECT_FLOAT_EQ(popup->backdropAlpha, 0.0f);
    // This is a quarter of the half second. The backdrop rises linearly to a quarter of 0.5, while
    // the panel follows the curve: 0.25 * 0.25 = 0.0625.
    engine::Engine::Frame(0.125f);
    EXPECT_FLOAT_EQ(popup->backdropAlpha, 0.125f);
    EXPECT_FLOAT_EQ(popup->panelScale, 0.0625f);
    for (int i = 0; i < 4; ++i)
        engine::Engine::Frame(0.125f);
    // Five frames make 0.625 seconds, past the end, so the progress has to stop at 1. Unclamped,
    // the curve would give a scale of 1.25 * 1.25.
    EXPECT_FLOAT_EQ(popup->backdropAlpha, 0.5f);
    EXPECT_FLOAT_EQ(popup->panelScale, 1.0f);
}

TEST_F(LifeMenuTest, RefillButton) {
    struct Case {
        const char* name;
        int32_t lives, coins;
        bool onHomeScreen;
        LifePopup::RefillResult want;
        int32_t wantLives, wantCoins;
        const char* wantReport;
    };
    using R = LifePopup::RefillResult;
    // The price is 100, so exactly 100 coins are enough and 99 are not. Full lives close the popup
    // even with 500 coins at hand.
    const Case cases[] = {
        {"refill on the board", 1, 250, false, R::Refilled, 5, 150, "Coin -100 Board RefillLife"},
        {"refill on the home screen", 0, 100, true, R::Refilled, 5, 0, "Coin -100 Menu RefillLife"},
        {"99 coins open the shop", 2, 99, true, R::OpenedShop, 2, 99, ""},
        {"full lives close without charging", 5, 500, false, R::Closed, 5, 500, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        // The reports are compared as a whole list, so a line left from the case before would fail
        // this one.
        reports.clear();
        PlayerData& p = Player(c.lives, 60);
        p.coins = c.coins;
        LifeMenu* menu = nullptr;
        // Starts at -1 because the home screen refill leaves 0 coins. Starting at 0 would hide a
        // callback that never came.
        int32_t homeCoins = -1;
        if (c.onHomeScreen) {
            menu = MakeLifeMenu();
            menu->onCoinsChanged = [&homeCoins](int32_t coins) { homeCoins = coins; };
            menu->Initialize();
        }
        // Created without the menu's OpenLifePopup, yet a refill still has to report Menu and
        // refresh the home screen.
        LifePopup* popup = LifePopup::Create();
        int shopOpened = 0;
        popup->openCoinShop = [&shopOpened] { ++shopOpened; };

        EXPECT_EQ(popup->RefillBtn(), c.want);
        EXPECT_EQ(p.lives, c.wantLives);
        EXPECT_EQ(p.coins, c.wantCoins);
        EXPECT_EQ(shopOpened, c.want == R::OpenedShop ? 1 : 0);
        EXPECT_EQ(popup->closed, c.want != R::OpenedShop);
        if (c.want == R::Refilled) {
            EXPECT_EQ(reports, std::vector<std::string>{c.wantReport});
            EXPECT_EQ(Saved().coins, c.wantCoins);
            EXPECT_EQ(Saved().lives, 5);
        } else {
            EXPECT_TRUE(reports.empty());
            // The refill start is only 60 seconds old, so the menu had no life to add and save
            // either.
            EXPECT_EQ(store->writeCount, 0);
        }
        if (menu != nullptr && c.want == R::Refilled) {
            EXPECT_EQ(homeCoins, c.wantCoins);
            EXPECT_EQ(menu->timerText, "Full");
            EXPECT_EQ(menu->lifeCountText, "5");
        }
        engine::Engine::Frame(0.25f);
        // Opening the shop leaves the popup in place. The other results remove it by the next
        // frame.
        EXPECT_EQ(LifePopup::instance, c.want == R::OpenedShop ? popup : nullptr);
    }
}

}  // namespace
}  // namespace pellix::testing
