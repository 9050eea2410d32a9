/*
 * Checks the life of the saved player record: first launch, loading, repair, saving, and the coin,
 * daily gift, purchase and level lookup rules built on it. LoadPlayerData turns the stored text
 * into SaveManager::playerData, the tests change that object, and SavePlayerData writes it back.
 * Both the record and the store are process-wide, so the fixture resets them around each test, and
 * a table test that loads in a loop calls ResetForTests itself. The in-memory store counts writes
 * and can be told to refuse them, which lets the tests tell a change in memory from one that was
 * saved.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RecordsFixture.h"

namespace pellix::testing {
namespace {

using SaveManagerTest = RecordsTest;

// The whole text a new player's first save must have. The 7 lives come from the test's own
// setting, while 300 coins and 3 of each bonus and booster are the starting values.
constexpr const char* kFirstLaunch =
    R"({"level":1,"tries":0,"coins":300,"starChests":0,"currentAnimal":0,"chosenAnimal":0,)"
    R"("lastSeenStarChests":0,"bonus1":3,"bonus2":3,"bonus3":3,"booster1":3,"booster2":3,)"
    R"("lives":7,"lifeTimestamp":0,"levelGivenUp":0,"leftDuringLastLevel":false,)"
    R"("infLifeEndTimestamp":0,"purchases":[],"lastDayFreeOffer":0,"tmpImpOfferEnds":[],)"
    R"("tmpImpOfferIds":[],"leTypes":[],"leDates":[],"leCollected":[],"leClaimed":[],)"
    R"("leShown":[],"lastDaily":0,"lastShopNotif":0,"difficulty":0})";

TEST_F(SaveManagerTest, FirstLaunchSavesTheNewRecordAtOnce) {
    // Set before the load, because the new record takes its lives from the installed settings at
    // that moment.
    settings.maxLives = 7;
    SaveManager::LoadPlayerData();
    ASSERT_TRUE(SaveManager::playerData);
    EXPECT_EQ(store->GetString("playerdata"), kFirstLaunch);
    EXPECT_EQ(store->writeCount, 1);
}

// A grant and its bookkeeping: the record and the other keys land together, or nothing does.
TEST_F(SaveManagerTest, SaveWithOtherKeysIsOneStep) {
    Stored(R"({"level":12,"coins":40,"lives":2,"lifeTimestamp":1000})");
    SaveManager::LoadPlayerData();
    SaveManager::playerData->coins = 140;
    // The ledger key travels in the same call as the record. Two separate saves could be
    // interrupted in between, leaving a grant without its entry or an entry without its grant.
    ASSERT_TRUE(
        SaveManager::SavePlayerDataWith({engine::PreferenceChange::String("ledger", "[\"t1\"]")}));
    // A count of one shows that both keys went to the store as a single write.
    EXPECT_EQ(store->writeCount, 1);
    EXPECT_EQ(store->GetString("ledger"), "[\"t1\"]");
    EXPECT_EQ(nlohmann::json::parse(store->GetString("playerdata")).at("coins"), 140);

    // With the store refusing, neither half may land: the ledger keeps one entry and the saved
    // coins stay at 140, although the record in memory already says 240.
    store->failWrites = true;
    SaveManager::playerData->coins = 240;
    EXPECT_FALSE(SaveManager::SavePlayerDataWith(
        {engine::PreferenceChange::String("ledger", "[\"t1\",\"t2\"]")}));
    EXPECT_EQ(store->GetString("ledger"), "[\"t1\"]");
    EXPECT_EQ(nlohmann::json::parse(store->GetString("playerdata")).at("coins"), 140);
}

// A second load is ignored while a record exists. Loading again would throw away changes that have
// not been saved yet, here the 777 coins.
TEST_F(SaveManagerTest, LoadOnlyOncePerProcess) {
    Stored(R"({"level":12,"lifeTimestamp":5})");
    SaveManager::LoadPlayerData();
    SaveManager::playerData->coins = 777;  // changed in memory, not saved
    // A different level in the store, so a second read would be noticed.
    Stored(R"({"level":30,"lifeTimestamp":5})");
    SaveManager::LoadPlayerData();
    EXPECT_EQ(SaveManager::playerData->level, 12);
    EXPECT_EQ(SaveManager::playerData->coins, 777);
}

TEST_F(SaveManagerTest, StoredRecordWithoutChangesIsNotSavedBack) {
    Stored(R"({"level":12,"coins":40,"lives":2,"lifeTimestamp":1000,"bonus3":0})");
    SaveManager::LoadPlayerData();
    const PlayerData& p = *SaveManager::playerData;
    EXPECT_EQ(p.level, 12);
    EXPECT_EQ(p.coins, 40);
    EXPECT_EQ(p.bonus3, 0);
    EXPECT_EQ(p.bonus1, 0);  // missing members keep the new-record value, not first-launch's
    // Loading alone must not write when nothing needed repair.
    EXPECT_EQ(store->writeCount, 0);
}

// A record counts as old only when both lives and lifeTimestamp are missing from the text. The
// members' presence decides, not their value, since 0 is a normal value for both.
TEST_F(SaveManagerTest, OnlyRecordsWithoutTheLivesMembersGetLivesAndNewItems) {
    struct Case {
        const char* name;
        const char* stored;
        int32_t bonus3, booster1, booster2, lives;
    };
    // Read from the settings, so the table still holds if the default number of lives changes.
    const int32_t full = settings.maxLives;
    // The old record goes from bonus3 0 and booster1 9 to 3 each, and gets booster2 3 and full
    // lives. With either of the two members present nothing is topped up: "lives only" keeps
    // booster1 10 and leaves booster2 at 0, and "clock only" leaves lives at 0.
    const Case cases[] = {
        // From before lives existed: full lives and the items introduced with them.
        {"old record", R"({"level":8,"bonus1":1,"bonus2":2,"bonus3":0,"booster1":9})", 3, 3, 3,
         full},
        // A new player's first save has a refill clock at 0; the items are the player's.
        {"refill clock at 0", R"({"level":8,"bonus3":0,"booster1":10,"lives":1,"lifeTimestamp":0})",
         0, 10, 0, 1},
        {"lives only", R"({"level":8,"bonus3":2,"booster1":10,"lives":4})", 2, 10, 0, 4},
        {"clock only", R"({"level":8,"bonus3":2,"booster1":10,"lifeTimestamp":0})", 2, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the load would keep the record of the previous case.
        SaveManager::ResetForTests();
        Stored(c.stored);
        SaveManager::LoadPlayerData();
        const PlayerData& p = *SaveManager::playerData;
        EXPECT_EQ(p.level, 8);
        EXPECT_EQ(p.bonus3, c.bonus3);
        EXPECT_EQ(p.booster1, c.booster1);
        EXPECT_EQ(p.booster2, c.booster2);
        EXPECT_EQ(p.lives, c.lives);
        EXPECT_EQ(store->writeCount, 0);  // repaired in memory; the next save of any part stores it
    }
}

// Plays through two launches. The first save holds a refill clock of 0, and if that were taken for
// a missing member, the next load would hand out items again: bonus3 would return from 2 to 3 and
// booster1 would fall from 10 to 3.
TEST_F(SaveManagerTest, ItemsUsedOrBoughtSurviveARestart) {
    SaveManager::LoadPlayerData();  // a new player: refill clock 0 in the first save
    PlayerData& p = *SaveManager::playerData;
    ASSERT_EQ(p.lifeTimestamp, 0);
    p.bonus3 -= 1;  // a bomb used
    p.booster1 = 10;
    ASSERT_TRUE(SaveManager::SavePlayerData());

    // Drops the record in memory but not the store, which is what a restart does.
    SaveManager::ResetForTests();  // the next launch
    SaveManager::LoadPlayerData();
    EXPECT_EQ(SaveManager::playerData->bonus3, 2);
    EXPECT_EQ(SaveManager::playerData->booster1, 10);
    EXPECT_EQ(SaveManager::playerData->booster2, 3);
}

// One bad member costs only that member: it takes the value a new player has, the rest stay, and
// the original text is copied to a second key before the repaired record is saved.
TEST_F(SaveManagerTest, UnreadableMembersAreKeptAsideAndTakeNewPlayerValues) {
    struct Case {
        const char* member;
        const char* badValue;
        int32_t level, coins, lives;
        size_t purchases;
    };
    // Every record holds level 12, coins 40, lives 2, a refill clock and one purchase; one
    // member is replaced by a bad value.
    const int32_t full = settings.maxLives;
    // The fallbacks are level 1, coins 300, full lives and no purchases. The two large coin values
    // lie outside 32 bits, the second by just one below -2147483648, and must be treated as
    // unreadable, not wrapped.
    const Case cases[] = {
        {"level", R"("7")", 1, 40, 2, 1},
        {"level", "12.5", 1, 40, 2, 1},
        {"coins", "9223372036854775807", 12, 300, 2, 1},
        {"coins", "-2147483649", 12, 300, 2, 1},
        {"coins", "null", 12, 300, 2, 1},
        {"lives", R"("full")", 12, 40, full, 1},
        {"lives", "[2]", 12, 40, full, 1},
        {"purchases", R"(["a",2])", 12, 40, 2, 0},
        {"purchases", R"({"a":1})", 12, 40, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.badValue);
        SaveManager::ResetForTests();
        // Frees the plain key for this case. With a copy already there, the new one would go to a
        // key with a timestamp.
        store->DeleteKey("playerdata_unreadable");
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(
            R"({"level":12,"coins":40,"lives":2,"lifeTimestamp":1000,"purchases":["p"]})");
        // The ordered JSON type keeps the members in their order, so the bad value takes the place
        // of the good one and the rest of the text is unchanged.
        record[c.member] = nlohmann::ordered_json::parse(c.badValue);
        const std::string text = record.dump();
        Stored(text);
        ::testing::internal::CaptureStderr();
        SaveManager::LoadPlayerData();
        const std::string err = ::testing::internal::GetCapturedStderr();

        const PlayerData& p = *SaveManager::playerData;
        EXPECT_EQ(p.level, c.level);
        EXPECT_EQ(p.coins, c.coins);
        EXPECT_EQ(p.lives, c.lives);  // no life charged for a level that was not left
        EXPECT_EQ(p.lifeTimestamp, 1000);
        EXPECT_EQ(p.purchases.size(), c.purchases);
        // The stored text is kept exactly before the repaired record replaces it.
        EXPECT_EQ(store->GetString("playerdata_unreadable"), text);
        // Reads the store again, so the repaired record must have been saved, not just held in
        // memory.
        EXPECT_EQ(Saved(), p);
        // The message has to name the member in brackets and the key that holds the copy, so a
        // lost value can be traced from the log.
        EXPECT_NE(err.find(std::string("(") + c.member + ")"), std::string::npos) << err;
        EXPECT_NE(err.find("playerdata_unreadable"), std::string::npos) << err;
    }
}

// An earlier copy may be the only trace of a player's progress, so a later one moves to a key
// ending in the timestamp. The fixture's clock stands still, which makes that key predictable.
TEST_F(SaveManagerTest, RecordWithAnUnreadableMemberNeverOverwritesAKeptCopy) {
    store->SetString("playerdata_unreadable", "first copy");
    Stored(R"({"level":"7","coins":40,"lifeTimestamp":5})");
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->GetString("playerdata_unreadable"), "first copy");
    EXPECT_EQ(store->GetString("playerdata_unreadable_" + std::to_string(kNow)),
              R"({"level":"7","coins":40,"lifeTimestamp":5})");
    EXPECT_EQ(Saved().coins, 40);
}

// Overwriting is allowed only once the original text has been copied. If the copy fails, the
// stored text stays the only original, and saving is refused for the rest of the session.
TEST_F(SaveManagerTest, RecordWithAnUnreadableMemberThatCannotBeKeptAsideIsNotRewritten) {
    const std::string text = R"({"level":"7","coins":40,"lifeTimestamp":5,"levelGivenUp":9})";
    Stored(text);
    store->failWrites = true;
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    // The store accepts writes again from here on, so the refusal that follows comes from
    // SaveManager and not from the store.
    store->failWrites = false;
    EXPECT_FALSE(SaveManager::SavePlayerData());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be kept aside"), std::string::npos) << err;
    EXPECT_EQ(store->GetString("playerdata"), text);
    EXPECT_EQ(SaveManager::playerData->level, 1);  // the session still plays
    EXPECT_EQ(SaveManager::playerData->coins, 40);
}

// Lists that belong together are read by a shared index, so unequal lengths make the pairing
// unknown. leDates has 2 entries against 3 in the other four, and all five are emptied. The offer
// lists, with 2 and 1, are emptied as a pair. The purchases stand alone and stay.
TEST_F(SaveManagerTest, ListsOutOfStepAreEmptied) {
    Stored(R"({"lifeTimestamp":5,"leTypes":["A","B","C"],"leDates":[1,2],"leCollected":[1,2,3],)"
           R"("leClaimed":[true,false,true],"leShown":[true,true,true],)"
           R"("tmpImpOfferEnds":[10,20],"tmpImpOfferIds":["x"],"purchases":["p"]})");
    SaveManager::LoadPlayerData();
    const PlayerData& p = *SaveManager::playerData;
    EXPECT_TRUE(p.leTypes.empty());
    EXPECT_TRUE(p.leDates.empty());
    EXPECT_TRUE(p.leCollected.empty());
    EXPECT_TRUE(p.leClaimed.empty());
    EXPECT_TRUE(p.leShown.empty());
    EXPECT_TRUE(p.tmpImpOfferEnds.empty());
    EXPECT_TRUE(p.tmpImpOfferIds.empty());
    EXPECT_EQ(p.purchases.size(), 1u);
}

// The counterpart: equal lengths must pass untouched, so the repair does not clear running events
// or offers.
TEST_F(SaveManagerTest, ListsInStepAreKept) {
    Stored(
        R"({"lifeTimestamp":5,"leTypes":["A"],"leDates":[1],"leCollected":[3],)"
        R"("leClaimed":[false],"leShown":[true],"tmpImpOfferEnds":[10],"tmpImpOfferIds":["x"]})");
    SaveManager::LoadPlayerData();
    EXPECT_EQ(SaveManager::playerData->leTypes.size(), 1u);
    EXPECT_EQ(SaveManager::playerData->tmpImpOfferIds.size(), 1u);
}

// A given-up level at or above the current one means the player left in the middle of it. The load
// then takes one life and two steps of difficulty, clears the mark and saves at once. Level 10
// with mark 10, 3 lives and difficulty 4 becomes 2 lives, difficulty 2 and mark 0. A mark below
// the level, or 0, costs nothing.
TEST_F(SaveManagerTest, LevelLeftInTheBackgroundCostsALifeOnNextLaunch) {
    struct Case {
        int32_t level, givenUp, lives, difficulty;
        int32_t wantLives, wantDifficulty, wantGivenUp;
        bool saved;
    };
    const Case cases[] = {
        {10, 10, 0, 1, 0, 0, 0, true},  // lives never below 0, difficulty never below 0
        {10, 10, 3, 4, 2, 2, 0, true},
        {10, 12, 3, 4, 2, 2, 0, true},    // a given-up level above the current one counts too
        {11, 10, 3, 4, 3, 4, 10, false},  // won since: nothing lost
        {10, 0, 3, 4, 3, 4, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " givenUp " << c.givenUp);
        SaveManager::ResetForTests();
        PlayerData stored;
        stored.level = c.level;
        stored.levelGivenUp = c.givenUp;
        stored.lives = c.lives;
        stored.difficulty = c.difficulty;
        stored.lifeTimestamp = 99;
        Stored(stored.ToJson());
        SaveManager::LoadPlayerData();
        const PlayerData& p = *SaveManager::playerData;
        EXPECT_EQ(p.lives, c.wantLives);
        EXPECT_EQ(p.difficulty, c.wantDifficulty);
        EXPECT_EQ(p.levelGivenUp, c.wantGivenUp);
        // Saved during the load itself: a charge kept only in memory would be taken again at the
        // next launch, as the mark would still be stored.
        EXPECT_EQ(store->writeCount, c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(Saved(), p);
        }
    }
}

// A refused save loses nothing: the earlier text stays in the store and the change stays in
// memory, so a later call can save it. Unlike a failed copy of an unreadable record, this does not
// block further saves.
TEST_F(SaveManagerTest, RefusedWriteIsReportedAndKeepsThePreviousSave) {
    SaveManager::LoadPlayerData();
    const std::string before = store->GetString("playerdata");
    SaveManager::playerData->coins = 5;
    store->failWrites = true;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveManager::SavePlayerData());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
    EXPECT_EQ(store->GetString("playerdata"), before);
    store->failWrites = false;
    EXPECT_TRUE(SaveManager::SavePlayerData());
    EXPECT_EQ(Saved().coins, 5);
}

// Nothing is loaded here, so there is no record to write. The call must fail without creating the
// key, since an empty save would look like a player's record at the next launch.
TEST_F(SaveManagerTest, SaveWithoutARecordFails) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveManager::SavePlayerData());
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->HasKey("playerdata"));
}

// Text that cannot be parsed at all gives up no single member, not even the level 40 visible in
// it. The whole text is kept under the second key and the player starts with a new record.
TEST_F(SaveManagerTest, UnreadableSaveIsKeptAsideBeforeANewRecordStarts) {
    Stored("{\"level\":40,\"coins\":");  // cut off mid-write by an older version
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be read"), std::string::npos) << err;
    EXPECT_NE(err.find("playerdata_unreadable"), std::string::npos) << err;
    EXPECT_EQ(store->GetString("playerdata_unreadable"), "{\"level\":40,\"coins\":");
    EXPECT_EQ(SaveManager::playerData->level, 1);
    EXPECT_EQ(SaveManager::playerData->coins, 300);
    EXPECT_EQ(Saved(), *SaveManager::playerData);
}

// Copies take the first free key in a fixed order: the plain one, then one with the timestamp,
// then the same with _2 added. No copy replaces another.
TEST_F(SaveManagerTest, SecondUnreadableSaveDoesNotOverwriteTheFirstCopy) {
    store->SetString("playerdata_unreadable", "first copy");
    // Valid JSON, but an array and not an object, so it is as unreadable as broken text.
    Stored("[\"second\"]");
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->GetString("playerdata_unreadable"), "first copy");
    const std::string stamped = "playerdata_unreadable_" + std::to_string(kNow);
    EXPECT_EQ(store->GetString(stamped), "[\"second\"]");

    // And a third in the same second gets a key of its own as well.
    SaveManager::ResetForTests();
    Stored("garbage");
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->GetString(stamped), "[\"second\"]");
    EXPECT_EQ(store->GetString(stamped + "_2"), "garbage");
}

// The value under the key need not be a string. The copy keeps it as the integer 17, and the new
// record then takes over the key as text.
TEST_F(SaveManagerTest, SaveStoredAsIntegerIsKeptAside) {
    store->SetInt("playerdata", 17);
    store->writeCount = 0;
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->GetInt("playerdata_unreadable", -1), 17);
    EXPECT_EQ(Saved().level, 1);
}

// The same rule as for a single bad member, applied to a text that is unreadable as a whole:
// without a copy the session runs on a new record that cannot be saved.
TEST_F(SaveManagerTest, UnreadableSaveThatCannotBeKeptAsideIsNeverOverwritten) {
    Stored("not json");
    store->failWrites = true;
    ::testing::internal::CaptureStderr();
    SaveManager::LoadPlayerData();
    store->failWrites = false;
    EXPECT_FALSE(SaveManager::SavePlayerData());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be kept aside"), std::string::npos) << err;
    EXPECT_EQ(store->GetString("playerdata"), "not json");
    EXPECT_EQ(SaveManager::playerData->level, 1);  // the session still plays
}

// Each case sets a balance, adds, then spends. AddCoins keeps the balance between 0 and the
// largest 32-bit value, and SpendCoins refuses a price that is negative or above the balance
// without touching it.
TEST_F(SaveManagerTest, CoinsNeverWrapAndPayingNeverAddsCoins) {
    struct Case {
        const char* name;
        int32_t coins;
        // Wider than the balance, so an amount far outside 32 bits can be passed in and has to be
        // limited by AddCoins, not cut off by a conversion.
        int64_t add;    // AddCoins first
        int32_t price;  // then SpendCoins
        bool paid;
        int32_t wantCoins;
    };
    constexpr int32_t kTop = 2147483647;
    // For "plain", 500 + 100 - 120 leaves 480. For "add stops at the top", 5 below the limit plus
    // 1000 ends at the limit. A price of -120 would raise 100 to 220 if it were simply subtracted,
    // so it is refused and 100 stays. A price of 0 counts as paid.
    const Case cases[] = {
        {"plain", 500, 100, 120, true, 480},
        {"exact balance", 120, 0, 120, true, 0},
        {"short", 119, 0, 120, false, 119},
        {"negative price refused", 100, 0, -120, false, 100},
        {"add stops at the top", kTop - 5, 1000, 0, true, kTop},
        {"huge add stops at the top", 10, int64_t{1} << 62, 0, true, kTop},
        {"huge take-away stops at 0", 10, -(int64_t{1} << 62), 0, true, 0},
        {"top price from the top", kTop, 0, kTop, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveManager::ResetForTests();
        SaveManager::LoadPlayerData();
        SaveManager::playerData->coins = c.coins;
        SaveManager::AddCoins(c.add);
        EXPECT_EQ(SaveManager::SpendCoins(c.price), c.paid);
        EXPECT_EQ(SaveManager::playerData->coins, c.wantCoins);
    }
}

TEST_F(SaveManagerTest, TimestampIsWholeUtcSecondsOfTheEngineClock) {
    // Almost a full second more, to show that the fraction is cut off and not rounded up.
    clock.SetUtc(kNow + 0.999);
    EXPECT_EQ(SaveManager::GetTimestamp(), static_cast<int32_t>(kNow));
    // Days count from 1: January to April 2025 have 31 + 28 + 31 + 30 = 120 days, and 30 May makes
    // 150.
    EXPECT_EQ(SaveManager::LocalDayOfYear(), 150);
    engine::Clock::Install(nullptr);  // the system clock
    auto system = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // The two clocks are read one after the other, so a second may pass in between; hence the
    // tolerance.
    EXPECT_NEAR(SaveManager::GetTimestamp(), system, 2);
    int32_t day = SaveManager::LocalDayOfYear();
    EXPECT_GE(day, 1);
    // 366 is the last day of a leap year.
    EXPECT_LE(day, 366);
}

// The gift is open when the player has reached minLevelBooster and today's day number differs from
// lastDaily. The record holds no year, so the same date one year later looks like the same day.
TEST_F(SaveManagerTest, DailyGiftComparesTheLocalDayOfYearOnly) {
    settings.minLevelBooster = 7;
    Stored(R"({"level":7,"lifeTimestamp":5,"lastDaily":150})");
    SaveManager::LoadPlayerData();
    EXPECT_FALSE(SaveManager::DailyGiftAvailable());  // 2025-05-30, day 150
    clock.SetUtc(1'780'142'400);                      // 2026-05-30: a year later, day 150 again
    EXPECT_FALSE(SaveManager::DailyGiftAvailable());
    clock.SetUtc(kNow + 11.5 * 3600);  // 23:30 UTC, still the 30th in UTC ...
    EXPECT_FALSE(SaveManager::DailyGiftAvailable());
    // 23:30 UTC becomes 01:30 on 31 May in local time, so the day number goes from 150 to 151
    // without the UTC time moving.
    clock.SetLocalOffset(2 * 3600);  // ... but already the 31st two hours east
    EXPECT_TRUE(SaveManager::DailyGiftAvailable());
    // Level 6 is one below the required 7, which closes the gift although the day is a new one.
    SaveManager::playerData->level = 6;
    EXPECT_FALSE(SaveManager::DailyGiftAvailable());
    SaveManager::playerData->level = 7;
    SaveManager::SetDailyGiftDay();
    EXPECT_EQ(SaveManager::playerData->lastDaily, 151);
    EXPECT_FALSE(SaveManager::DailyGiftAvailable());
    // SetDailyGiftDay changes the record in memory only. The caller has to save, or the gift opens
    // again after a restart.
    EXPECT_EQ(store->writeCount, 0);
}

TEST_F(SaveManagerTest, PurchasesHoldEachIdOnceAndAreNotSavedByThemselves) {
    SaveManager::LoadPlayerData();
    // The load of a new player has already saved once, so the counter starts again here.
    store->writeCount = 0;
    SaveManager::AddPurchase("coins_small");
    SaveManager::AddPurchase("no_ads");
    // A repeated id is dropped, and the list keeps the order in which ids were first added.
    SaveManager::AddPurchase("coins_small");
    EXPECT_EQ(SaveManager::playerData->purchases,
              (std::vector<std::string>{"coins_small", "no_ads"}));
    EXPECT_EQ(store->writeCount, 0);
}

// With a table of L records, L above 100, levels below L use their own record, and higher ones use
// 100 + (level - 100) % (L - 100). For L = 150, level 199 gives 100 + 99 % 50 = 149 and level 200
// gives 100 + 100 % 50 = 100. With 100 records or fewer the whole table repeats: level 7 of 3
// gives record 1. An empty table gives 0, which is no record.
TEST(LevelLookup, RecordNumbersPastTheTable) {
    struct Case {
        int32_t level, table, record;
    };
    const Case cases[] = {
        // 150 records
        {1, 150, 1},
        {149, 150, 149},
        {150, 150, 100},
        {151, 150, 101},
        {199, 150, 149},
        {200, 150, 100},
        // L records: L - 1, L, L + 1, 2L - 101, 2L - 100
        {119, 120, 119},
        {120, 120, 100},
        {121, 120, 101},
        {139, 120, 119},
        {140, 120, 100},
        {101, 101, 100},  // the smallest table the rule covers: one record repeats
        {5000, 101, 100},
        // 100 records or fewer: the whole table repeats
        {99, 100, 99},
        {100, 100, 100},
        {101, 100, 1},
        {7, 3, 1},
        {3, 3, 3},
        // a damaged level number plays the first record
        {0, 150, 1},
        {-20, 150, 1},
        {1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " of " << c.table);
        EXPECT_EQ(SaveManager::RecordNumberFor(c.level, c.table), c.record);
    }
    // The largest level must not overflow on the way: 2147483547 % 50 is 47, so the result is 147.
    EXPECT_EQ(SaveManager::GetDuplicateLevel(2147483647, 150), 100 + (2147483647 - 100) % 50);
}

TEST_F(SaveManagerTest, LevelRecordComesFromTheInstalledTable) {
    settings.levels.resize(150);
    // Each record carries its own number as the ball count, so a lookup that is off by one shows
    // up in the value.
    for (size_t i = 0; i < settings.levels.size(); ++i)
        settings.levels[i].ballsCount = static_cast<int32_t>(i + 1);
    Stored(R"({"level":151,"lifeTimestamp":5})");
    SaveManager::LoadPlayerData();
    // The form without arguments takes the level from the loaded record and the size from the
    // installed table: 100 + 51 % 50 = 101.
    EXPECT_EQ(SaveManager::GetDuplicateLevel(), 101);
    ASSERT_NE(SaveManager::LevelRecordFor(151), nullptr);
    // Record numbers start at 1, so number 101 is index 100. The result points into the table
    // itself and not to a copy, so it must not be used after the table is resized or destroyed.
    EXPECT_EQ(SaveManager::LevelRecordFor(151), &settings.levels[100]);
    EXPECT_EQ(SaveManager::LevelRecordFor(149)->ballsCount, 149);
    // Without installed settings there is no table, and callers have to expect a null pointer even
    // for level 1.
    StaticData::InstallGameSettings(nullptr);
    EXPECT_EQ(SaveManager::LevelRecordFor(1), nullptr);
}

}  // namespace
}  // namespace pellix::testing
