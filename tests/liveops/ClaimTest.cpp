// Claiming a won local event: at most three kinds, paid once, saved with the claim.
#include <gtest/gtest.h>

#include "LiveOpsFixture.h"

using namespace pellix;
using pellix::testing::At;
using pellix::testing::Event;
using T = LocalEventType;

class ClaimTest : public pellix::testing::LiveOpsTest {
protected:
    // Wins the running event of `type` (one level with `count` bombs).
    void WinBombs(int count) {
        GameData data;
        data.bombTriggered = count;
        StartLevel();
        WinLevel(3, data);
    }
};

TEST_F(ClaimTest, PaysTheFirstThreeKindsOnceAndSavesThemWithTheClaim) {
    LocalEvent bomb = Event(T::Bomb, 3);
    bomb.coins = 100;
    bomb.bonus1 = 1;
    bomb.bonus2 = 2;
    bomb.booster1 = 4;  // a fourth kind: not paid
    auto& m = StartApp({bomb});
    m.DisplayLocalEvents();
    EXPECT_TRUE(m.ClaimEvent(T::Bomb).empty()) << "not won yet";
    WinBombs(3);

    const PlayerData before = Player();
    const GrantedRewards granted = m.ClaimEvent(T::Bomb);
    EXPECT_EQ(granted, (GrantedRewards{{"coins", 100}, {"bonus1", 1}, {"bonus2", 2}}));
    EXPECT_EQ(LocalLiveOpsManager::RewardSlots(bomb).size(), 3u);
    const PlayerData saved = Saved();
    EXPECT_EQ(saved.coins, before.coins + 100);
    EXPECT_EQ(saved.bonus1, before.bonus1 + 1);
    EXPECT_EQ(saved.bonus2, before.bonus2 + 2);
    EXPECT_EQ(saved.booster1, before.booster1);
    EXPECT_EQ(saved.leClaimed, std::vector<bool>{true});
    EXPECT_EQ(currencies, (std::vector<std::string>{"Coin 100 LocalEvents ev_Bomb",
                                                    "BonusA 1 LocalEvents ev_Bomb",
                                                    "BonusB 2 LocalEvents ev_Bomb"}));
    EXPECT_FALSE(m.IsEventRunning("Bomb"));

    // Once only: again now, and after a restart in the same period.
    EXPECT_TRUE(m.ClaimEvent(T::Bomb).empty());
    StartApp({bomb});
    EXPECT_TRUE(manager->DisplayLocalEvents().empty());
    EXPECT_TRUE(manager->ClaimEvent(T::Bomb).empty());
    EXPECT_EQ(Saved().coins, before.coins + 100);
}

TEST_F(ClaimTest, UnlimitedLivesComeFromTheLivesServiceUnreported) {
    LocalEvent bomb = Event(T::Bomb, 1);
    bomb.coins = 0;
    bomb.booster2 = 1;
    bomb.minutesUnlimitedLives = 90;
    auto& m = StartApp({bomb});
    m.DisplayLocalEvents();
    WinBombs(1);
    const int64_t now = clock.UtcNowSeconds();
    EXPECT_EQ(m.ClaimEvent(T::Bomb), (GrantedRewards{{"booster2", 1}, {"unlimitedLives", 90}}));
    EXPECT_EQ(Saved().infLifeEndTimestamp, now + 55 + 90 * 60);
    EXPECT_EQ(Saved().leClaimed, std::vector<bool>{true});
    EXPECT_EQ(currencies, std::vector<std::string>{"BoosterB 1 LocalEvents ev_Bomb"});
    EXPECT_EQ(LocalLiveOpsManager::LivesText(90, "h", "m"), "1h");
    EXPECT_EQ(LocalLiveOpsManager::LivesText(45, "h", "m"), "45m");
}

TEST_F(ClaimTest, LastWeeksUnclaimedWinIsStillClaimableAndThenReplaced) {
    // A Wednesday-Friday event won on Wednesday 14 January 2026.
    const LocalEvent bomb = Event(T::Bomb, 2, 3, 3);
    StartApp({bomb}).DisplayLocalEvents();
    WinBombs(2);

    // A week later, in the next period: the won popup comes first; the new period waits.
    clock.SetUtc(static_cast<double>(At(2026, 1, 21)));
    auto& m = StartApp({bomb});
    auto queue = m.DisplayLocalEvents();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].kind, LocalLiveOpsManager::QueuedPopup::Kind::WonLocalEvent);
    EXPECT_FALSE(m.IsEventRunning("Bomb"));
    m.ShowWonEvent(queue[0].localEvent, queue[0].startDayOfYear);
    EXPECT_EQ(designEvents, std::vector<std::string>{"challenge_complete:ev_Bomb"});
    EXPECT_EQ(m.ClaimEvent(T::Bomb), (GrantedRewards{{"coins", 10}}));

    // The next home visit starts this week's period from nothing.
    queue = m.DisplayLocalEvents();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].kind, LocalLiveOpsManager::QueuedPopup::Kind::OngoingLocalEvent);
    EXPECT_EQ(Progress(T::Bomb), 0);
    EXPECT_EQ(Saved().leDates, std::vector<int32_t>{21});
    EXPECT_EQ(Saved().leClaimed, std::vector<bool>{false});
}
