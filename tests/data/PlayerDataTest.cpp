/*
 * Checks the JSON form of the player record: the exact text, a full round trip, and what reading
 * does to a record that already holds values. ReadJsonText works in place, so a text that is an
 * object changes only the members it holds in readable form, and any other text changes nothing.
 * FullRecord() supplies the filled record for the exact-text, round-trip and refusal tests, and
 * the others set just the members they look at.
 */
#include <gtest/gtest.h>

#include "data/PlayerData.h"

namespace pellix {
namespace {

// The values include forms that are easy to get wrong: a quote inside an id, a negative timestamp,
// a zero among the bonuses and a false inside a list of flags.
PlayerData FullRecord() {
    PlayerData p;
    p.level = 42;
    p.tries = 2;
    p.coins = 1234;
    p.starChests = 17;
    p.currentAnimal = 3;
    p.chosenAnimal = 2;
    p.lastSeenStarChests = 15;
    p.bonus1 = 1;
    p.bonus2 = 0;
    p.bonus3 = 5;
    p.booster1 = 7;
    p.booster2 = 8;
    p.lives = 4;
    p.lifeTimestamp = 1'760'000'123;
    p.levelGivenUp = 41;
    p.leftDuringLastLevel = true;
    p.infLifeEndTimestamp = -5;
    p.purchases = {"coins_small", "no_ads"};
    p.lastDayFreeOffer = 366;
    p.tmpImpOfferEnds = {1'760'100'000};
    p.tmpImpOfferIds = {"starter\"pack"};
    p.leTypes = {"Butterflies", "Stars"};
    p.leDates = {140, 147};
    p.leCollected = {12, 0};
    p.leClaimed = {true, false};
    p.leShown = {true, true};
    p.lastDaily = 149;
    p.lastShopNotif = 148;
    p.difficulty = 4;
    return p;
}

TEST(PlayerDataFormat, MembersInDeclarationOrderCompact) {
    EXPECT_EQ(FullRecord().ToJson(),
              R"({"level":42,"tries":2,"coins":1234,"starChests":17,"currentAnimal":3,)"
              R"("chosenAnimal":2,"lastSeenStarChests":15,"bonus1":1,"bonus2":0,"bonus3":5,)"
              R"("booster1":7,"booster2":8,"lives":4,"lifeTimestamp":1760000123,)"
              R"("levelGivenUp":41,"leftDuringLastLevel":true,"infLifeEndTimestamp":-5,)"
              R"("purchases":["coins_small","no_ads"],"lastDayFreeOffer":366,)"
              R"("tmpImpOfferEnds":[1760100000],"tmpImpOfferIds":["starter\"pack"],)"
              R"("leTypes":["Butterflies","Stars"],"leDates":[140,147],"leCollected":[12,0],)"
              R"("leClaimed":[true,false],"leShown":[true,true],"lastDaily":149,)"
              R"("lastShopNotif":148,"difficulty":4})");
}

// Equality of the records covers reading, and equality of the texts shows that a second save would
// not differ from the first.
TEST(PlayerDataFormat, RoundTripKeepsEveryField) {
    PlayerData original = FullRecord();
    PlayerData read;
    ASSERT_TRUE(read.ReadJsonText(original.ToJson()));
    EXPECT_EQ(read, original);
    EXPECT_EQ(read.ToJson(), original.ToJson());
}

// A skipped member keeps its earlier value, not a default. The text 4294967296 is 2^32, which
// would become 0 if it were cut to 32 bits, so coins must stay 50. Lives of -1 fit the type and
// are taken as they are, since reading checks the type and not the sense of a value.
TEST(PlayerDataFormat, ReadingOverwritesOnlyWhatIsThereAndReadable) {
    struct Case {
        const char* name;
        const char* text;
        int32_t level, coins, lives;
        bool left;
        size_t purchases;
    };
    // Every case starts from a record with level 5, coins 50, lives 2, one purchase.
    const Case cases[] = {
        {"partial", R"({"coins":99})", 5, 99, 2, false, 1},
        {"unknown members", R"({"coins":7,"futureField":{"a":1},"lives":3})", 5, 7, 3, false, 1},
        {"wrong types skipped", R"({"level":"9","coins":1.5,"lives":3,"leftDuringLastLevel":1})", 5,
         50, 3, false, 1},
        {"list with a bad element skipped", R"({"purchases":["a",2],"coins":8})", 5, 8, 2, false,
         1},
        {"out of int32 range skipped", R"({"coins":4294967296,"lives":-1})", 5, 50, -1, false, 1},
        {"empty list replaces", R"({"purchases":[],"leftDuringLastLevel":true})", 5, 50, 2, true,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData p;
        p.level = 5;
        p.coins = 50;
        p.lives = 2;
        // One entry tells the two list outcomes apart: a skipped list leaves a size of 1, an empty
        // list in the text gives 0.
        p.purchases = {"x"};
        // True even when members were skipped, so the result says only that the text was an
        // object.
        ASSERT_TRUE(p.ReadJsonText(c.text));
        EXPECT_EQ(p.level, c.level);
        EXPECT_EQ(p.coins, c.coins);
        EXPECT_EQ(p.lives, c.lives);
        EXPECT_EQ(p.leftDuringLastLevel, c.left);
        EXPECT_EQ(p.purchases.size(), c.purchases);
    }
}

// The cut-off text has a readable level before its end, and even that must not reach the record.
TEST(PlayerDataFormat, TextThatIsNotAnObjectLeavesTheRecord) {
    for (const char* text : {"", "not json", "[1,2]", "42", "{\"level\":3", "null"}) {
        SCOPED_TRACE(text);
        PlayerData p = FullRecord();
        EXPECT_FALSE(p.ReadJsonText(text));
        EXPECT_EQ(p, FullRecord());
    }
}

TEST(PlayerDataFormat, NonUtf8IdIsWrittenReplacedNotThrown) {
    PlayerData p;
    // The byte 0xff does not occur in UTF-8, and the JSON library's default is to throw on such a
    // string when writing. A save must not fail over one id.
    p.purchases = {std::string("bad\xff", 4)};
    std::string text;
    ASSERT_NO_THROW(text = p.ToJson());
    PlayerData back;
    EXPECT_TRUE(back.ReadJsonText(text));
    // Only the count is compared, because the replaced byte makes the id differ from the one that
    // was set.
    EXPECT_EQ(back.purchases.size(), 1u);
}

}  // namespace
}  // namespace pellix
