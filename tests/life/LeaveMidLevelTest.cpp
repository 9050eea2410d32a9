// Leaving the app during a level: the mark left when the board loses focus, the life it costs
// when the process ends in the background, and lives refilling across restarts. Each story runs
// on one in-memory store with process restarts in between.
#include <gtest/gtest.h>

#include "LifeFixture.h"

namespace pellix::testing {
namespace {

class LeaveMidLevel : public LifeTest {
protected:
    // The record writes of the board around one level (its start, its win), and the focus loss
    // the board forwards to the life rules.
    static void BoardStarts() {
        PlayerData& p = *SaveManager::playerData;
        p.tries += 1;
        p.leftDuringLastLevel = true;
        SaveManager::SavePlayerData();
    }
    static void BoardWins() {
        PlayerData& p = *SaveManager::playerData;
        p.leftDuringLastLevel = false;
        p.level += 1;
        p.tries = 0;
        SaveManager::SavePlayerData();
    }
    static void AppGoesToTheBackground() { SaveManager::LosePotentialLife(); }

    // A player on level 12 with these lives, loaded from the store, difficulty 3.
    PlayerData& Start(int32_t lives, int32_t refillStartedAgo = 0) {
        PlayerData& p = Player(lives, refillStartedAgo);
        p.difficulty = 3;
        SaveManager::SavePlayerData();
        return p;
    }
    static const PlayerData& P() { return *SaveManager::playerData; }
};

TEST_F(LeaveMidLevel, ProcessEndedInTheBackgroundCostsTheLifeAtNextLaunch) {
    Start(2, 5 * kMinute);
    BoardStarts();
    AppGoesToTheBackground();
    EXPECT_EQ(P().lives, 2);  // nothing taken while the process may still come back
    EXPECT_EQ(Saved().levelGivenUp, 12);

    Restart(60);
    EXPECT_EQ(P().lives, 1);
    EXPECT_EQ(P().difficulty, 1);
    EXPECT_EQ(P().levelGivenUp, 0);
    EXPECT_EQ(Saved(), P());

    // Only once: a second launch takes nothing more.
    Restart(60);
    EXPECT_EQ(P().lives, 1);
}

TEST_F(LeaveMidLevel, ResumedLevelThatIsWonCostsNothing) {
    Start(2, 5 * kMinute);
    BoardStarts();
    AppGoesToTheBackground();
    BoardWins();
    // The win popup is showing when the app leaves again; the level is no longer in progress.
    AppGoesToTheBackground();
    Restart(60);
    EXPECT_EQ(P().level, 13);
    EXPECT_EQ(P().lives, 2);
    EXPECT_EQ(P().difficulty, 3);
}

TEST_F(LeaveMidLevel, LostLevelCostsOneLifeEvenWhenLeftDuringTheLosePopup) {
    Start(3, 5 * kMinute);
    BoardStarts();
    AppGoesToTheBackground();
    SaveManager::LoseLife();  // the lose popup opens
    AppGoesToTheBackground();
    Restart(60);
    EXPECT_EQ(P().lives, 2);
    EXPECT_EQ(P().difficulty, 3);
}

TEST_F(LeaveMidLevel, NothingIsMarkedDuringInfiniteLives) {
    Start(5);
    SaveManager::SetInfiniteLife(30);
    BoardStarts();
    AppGoesToTheBackground();
    Restart(60);
    EXPECT_EQ(P().lives, 5);
    EXPECT_EQ(P().difficulty, 3);
}

TEST_F(LeaveMidLevel, LivesRefillAcrossRestarts) {
    // Two levels lost from full lives, the third left in the background a minute later.
    Start(5);
    BoardStarts();
    SaveManager::LoseLife();
    BoardStarts();
    SaveManager::LoseLife();
    EXPECT_EQ(P().lives, 3);
    EXPECT_EQ(P().lifeTimestamp, kNow);
    clock.Advance(kMinute);
    BoardStarts();
    AppGoesToTheBackground();

    // 45 minutes after the first loss: the abandoned level costs its life, then two intervals
    // have passed since the refill clock started.
    Restart(44 * kMinute);
    EXPECT_EQ(P().lives, 2);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(P().lives, 4);
    EXPECT_EQ(P().lifeTimestamp, kNow + 2 * kInterval);
    EXPECT_EQ(menu->timerText, "15:00");
    EXPECT_EQ(Saved(), P());

    // Much later the display shows full lives.
    Restart(3 * 3600);
    menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(P().lives, 5);
    EXPECT_EQ(menu->timerText, "Full");
    EXPECT_EQ(Saved().lives, 5);
}

TEST_F(LeaveMidLevel, LeavingFromFullLivesStartsTheRefillClockAtTheLeave) {
    Start(5);
    BoardStarts();
    clock.Advance(10 * kMinute);
    AppGoesToTheBackground();
    Restart(15 * kMinute);  // 15 minutes after leaving
    EXPECT_EQ(P().lives, 4);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(P().lives, 4);
    EXPECT_EQ(menu->timerText, "5:00");

    Restart(5 * kMinute);
    menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(P().lives, 5);
}

TEST_F(LeaveMidLevel, ClockSetBackAfterTheLossGivesNoLives) {
    Start(5);
    BoardStarts();
    SaveManager::LoseLife();
    Restart(-3600);
    LifeMenu* menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(P().lives, 4);
    // 3600 before the interval start: 1200 - (-3600 rem 1200) = a full interval.
    EXPECT_EQ(menu->timerText, "20:00");
    Restart(3600 + kInterval + 30);
    menu = MakeLifeMenu();
    menu->Initialize();
    EXPECT_EQ(P().lives, 5);
}

}  // namespace
}  // namespace pellix::testing
