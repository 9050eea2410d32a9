// The life rules of the player record: refill on the UTC clock, losing, the mark left by a level
// abandoned in the background, infinite lives.
#include <gtest/gtest.h>

#include <limits>

#include "LifeFixture.h"

namespace pellix::testing {
namespace {

using LifeRules = LifeTest;

// Calls the life rules on SaveManager directly, without a scene or frames, so time moves only
// through clock.Advance. A case sets up the record with Player, runs a rule and compares the
// record in memory, while Saved and writeCount show what reached the store. Two paths add lives
// and treat the refill start differently: ApplyLifeRefill moves it by whole intervals,
// AddRefilledLife sets it to now. A loss from full lives also sets it to now, so a start left
// behind by a full record does no harm.
TEST_F(LifeRules, RefillRuleOnTheUtcClock) {
    struct Case {
        const char* name;
        int32_t lives, secondsAgo, refillMinutes;
        int32_t wantLives, wantStartMovedBy, wantNextLife;
    };
    // 50 minutes hold two intervals: the start moves by 40 and 10 are left to wait. A start ahead
    // of the clock lengthens the wait, but whole intervals drop out of it, so 100 and 1300 seconds
    // ahead both give 1300. With a setting of 0 the interval is 60 seconds: 125 seconds give two
    // lives, use 120 and leave 60 - 5 = 55.
    const Case cases[] = {
        {"45 minutes at 3 of 5 fill up, start kept", 3, 45 * kMinute, 20, 5, 0, 0},
        {"50 minutes at 1 of 5: two lives", 1, 50 * kMinute, 20, 3, 40 * kMinute, 10 * kMinute},
        {"one second short of a life", 4, kInterval - 1, 20, 4, 0, 1},
        {"exactly one interval", 3, kInterval, 20, 4, kInterval, kInterval},
        {"clock set back before the start", 2, -100, 20, 2, 0, kInterval + 100},
        {"set back by more than an interval", 2, -(kInterval + 100), 20, 2, 0, kInterval + 100},
        {"ten years away from an empty record", 0, 315'360'000, 20, 5, 0, 0},
        {"a zero interval counts as one minute", 1, 2 * kMinute + 5, 0, 3, 2 * kMinute, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.refillLivesMinutes = c.refillMinutes;
        PlayerData& p = Player(c.lives, c.secondsAgo);
        const int32_t start = p.lifeTimestamp;
        SaveManager::ApplyLifeRefill();
        EXPECT_EQ(p.lives, c.wantLives);
        EXPECT_EQ(p.lifeTimestamp - start, c.wantStartMovedBy);
        // A full record waits for no life, so the wait is compared only below the maximum.
        if (c.wantLives < settings.maxLives) {
            EXPECT_EQ(SaveManager::SecondsToNextLife(), c.wantNextLife);
        }
        EXPECT_EQ(store->writeCount, 0);  // the rule itself never saves
    }
}

TEST_F(LifeRules, CheckIfIndeedNoLifeSavesOnlyWhenLivesArrived) {
    PlayerData& p = Player(0, 5 * kMinute);
    SaveManager::CheckIfIndeedNoLife();
    EXPECT_EQ(p.lives, 0);
    EXPECT_EQ(store->writeCount, 0);

    clock.Advance(kInterval);
    SaveManager::CheckIfIndeedNoLife();
    EXPECT_EQ(p.lives, 1);
    EXPECT_EQ(store->writeCount, 1);
    EXPECT_EQ(Saved().lives, 1);
    // 25 minutes have passed in all. One interval is used up, and the 5 minutes from before still
    // count toward the next life.
    EXPECT_EQ(Saved().lifeTimestamp, kNow - 5 * kMinute + kInterval);
}

TEST_F(LifeRules, LoseLife) {
    struct Case {
        const char* name;
        // Seconds from now to the end of the infinite period. 0 stores an end of 0, meaning no
        // period, and -1 is a period that ended one second ago.
        int32_t lives, infiniteLeft;
        int32_t wantLives;
        bool wantClockStarted;
    };
    const Case cases[] = {
        {"from full the refill clock starts", 5, 0, 4, true},
        {"while refilling the running interval is kept", 3, 0, 2, false},
        {"never below zero", 0, 0, 0, false},
        {"infinite lives take nothing", 5, 600, 5, false},
        {"a period that ended takes again", 5, -1, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData& p = Player(c.lives, 7 * kMinute);
        p.infLifeEndTimestamp = c.infiniteLeft == 0 ? 0 : kNow + c.infiniteLeft;
        // Both marks are set beforehand to show that LoseLife clears them even when it takes no
        // life.
        p.leftDuringLastLevel = true;
        p.levelGivenUp = 12;
        SaveManager::LoseLife();
        EXPECT_EQ(p.lives, c.wantLives);
        // A loss while already refilling must not restart the interval, or the 7 minutes waited
        // would be lost.
        EXPECT_EQ(p.lifeTimestamp, c.wantClockStarted ? kNow : kNow - 7 * kMinute);
        EXPECT_FALSE(p.leftDuringLastLevel);
        EXPECT_EQ(p.levelGivenUp, 0);
        EXPECT_EQ(Saved(), p);
    }
}

TEST_F(LifeRules, LosePotentialLifeMarksALevelInProgress) {
    struct Case {
        const char* name;
        int32_t lives;
        bool inProgress, infinite;
        int32_t wantGivenUp;
        bool wantClockStarted, wantSaved;
    };
    const Case cases[] = {
        {"full lives: marked, refill clock from now", 5, true, false, 12, true, true},
        {"refilling: marked, interval kept", 2, true, false, 12, false, true},
        {"infinite lives: no mark", 5, true, true, 0, false, true},
        // After a win or a LoseLife the board still hears focus losses (popups showing).
        {"level already ended: nothing", 5, false, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData& p = Player(c.lives, 3 * kMinute);
        // The flag stands for a level in progress. Without it the rule changes nothing and saves
        // nothing.
        p.leftDuringLastLevel = c.inProgress;
        p.infLifeEndTimestamp = c.infinite ? kNow + 600 : 0;
        SaveManager::LosePotentialLife();
        EXPECT_EQ(p.lives, c.lives);  // nothing is taken now
        EXPECT_EQ(p.levelGivenUp, c.wantGivenUp);
        // From full lives the interval runs from the moment of leaving, although the life has not
        // been taken yet.
        EXPECT_EQ(p.lifeTimestamp, c.wantClockStarted ? kNow : kNow - 3 * kMinute);
        EXPECT_EQ(store->writeCount, c.wantSaved ? 1 : 0);
        if (c.wantSaved) {
            EXPECT_EQ(Saved(), p);
        }
    }
}

TEST_F(LifeRules, InfiniteLives) {
    struct Case {
        const char* name;
        int32_t endFromNow, minutes;
        int32_t wantEndFromNow;
    };
    // The 55-second grace is added only when a period starts: 600 + 1800 = 2400 with one running,
    // 1800 + 55 = 1855 without. An end equal to now counts as over.
    const Case cases[] = {
        {"none running: starts after 55 seconds", 0, 30, 30 * kMinute + 55},
        {"10 minutes left are extended", 10 * kMinute, 30, 40 * kMinute},
        {"a period that just ended starts anew", 0, 60, 60 * kMinute + 55},
        {"an end long past starts anew", -86'400, 1, kMinute + 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData& p = Player(5);
        p.infLifeEndTimestamp = kNow + c.endFromNow;
        SaveManager::SetInfiniteLife(c.minutes);
        EXPECT_EQ(p.infLifeEndTimestamp, kNow + c.wantEndFromNow);
        EXPECT_EQ(Saved().infLifeEndTimestamp, p.infLifeEndTimestamp);
        EXPECT_TRUE(SaveManager::HasInfiniteLife());
        EXPECT_EQ(SaveManager::SecondsLeftInfiniteLife(), c.wantEndFromNow);
    }

    // The last case ends 60 + 55 = 115 seconds after kNow, so two hours later it is over. The time
    // left stops at 0 instead of going negative.
    clock.Advance(2 * 3600);
    EXPECT_FALSE(SaveManager::HasInfiniteLife());
    EXPECT_EQ(SaveManager::SecondsLeftInfiniteLife(), 0);

    // A huge grant ends at the last representable second instead of wrapping into the past.
    SaveManager::SetInfiniteLife(std::numeric_limits<int32_t>::max());
    // The minutes make about 129 billion seconds, far more than 32 bits hold, so the sum has to be
    // formed in a wider type before it is capped.
    EXPECT_EQ(SaveManager::playerData->infLifeEndTimestamp, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(SaveManager::HasInfiniteLife());
}

TEST_F(LifeRules, CountedDownLifeRestartsTheInterval) {
    PlayerData& p = Player(3, 30 * kMinute);
    // One life per call, although 30 minutes hold one and a half intervals. The result tells
    // whether the lives are now full.
    EXPECT_FALSE(SaveManager::AddRefilledLife());
    EXPECT_EQ(p.lives, 4);
    // The 10 minutes beyond the interval are dropped here, where ApplyLifeRefill would keep them.
    EXPECT_EQ(p.lifeTimestamp, kNow);
    EXPECT_TRUE(SaveManager::AddRefilledLife());
    EXPECT_EQ(p.lives, 5);
    EXPECT_EQ(p.lifeTimestamp, kNow);
    EXPECT_TRUE(SaveManager::AddRefilledLife());  // more arrivals than room stay capped
    EXPECT_EQ(p.lives, 5);
    EXPECT_EQ(Saved(), p);
}

TEST_F(LifeRules, NothingHappensBeforeTheRecordIsLoaded) {
    // From here there is no record, and the calls below must neither fail nor create one.
    SaveManager::ResetForTests();
    SaveManager::LoseLife();
    SaveManager::LosePotentialLife();
    SaveManager::CheckIfIndeedNoLife();
    SaveManager::SetInfiniteLife(10);
    EXPECT_FALSE(SaveManager::AddRefilledLife());
    EXPECT_FALSE(SaveManager::HasInfiniteLife());
    EXPECT_EQ(SaveManager::SecondsLeftInfiniteLife(), 0);
    // A full interval, not 0, which would read as a life due now.
    EXPECT_EQ(SaveManager::SecondsToNextLife(), kInterval);
    EXPECT_FALSE(SaveManager::playerData);
    EXPECT_FALSE(store->HasKey("playerdata"));
}

}  // namespace
}  // namespace pellix::testing
