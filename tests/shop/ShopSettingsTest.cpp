// The shipped catalogue and what the loader says about a bad one.
#include <gtest/gtest.h>

#include <set>

#include "ShopFixture.h"
#include "engine/io/Files.h"

using namespace pellix;

namespace {

// Checks the shop's data in three steps: the shipped JSON files against each other, the loader's
// answer to bad entries, and the packing of an offer's items into display slots. The first test
// loads the offers and the simulator's price list and needs a price for every paid offer in each
// locale's currency. The second feeds ReadJson a deliberately broken catalogue and compares the
// whole list of problems, then repeats it through Load, which reads a file and puts its name
// before each line. The slot tests need no files and work on offers built in place.
TEST(ShopSettingsData, TheShippedCatalogueLoadsCleanAndEveryPaidOfferIsSold) {
    ShopSettings s;
    auto result = ShopSettings::Load(DesignerData::DataDir() / "shop" / "shop_settings.json", s);
    for (const auto& p : result.problems)
        ADD_FAILURE() << p;
    std::vector<std::string> problems;
    SimulatorCatalogue c;
    EXPECT_TRUE(SimulatorCatalogue::Load(DesignerData::DataDir() / "shop" / "store_simulator.json",
                                         c, &problems));
    for (const auto& p : problems)
        ADD_FAILURE() << p;

    int free = 0, coins = 0, lives = 0, boosters = 0, impulsive = 0, widget = 0;
    for (const IAP& o : s.IAPS) {
        if (!o.isPaidOffer) {
            ++free;
            continue;
        }
        // This has to be an ASSERT: the operator[] below would insert an empty entry for an
        // unknown id and hide that the product is missing.
        ASSERT_TRUE(c.products.count(o.googlePlayID)) << o.googlePlayID << " is not sold";
        for (const auto& [locale, l] : c.locales)
            EXPECT_TRUE(c.products[o.googlePlayID].count(l.currency))
                << o.googlePlayID << " has no " << l.currency << " price for " << locale;
        // Each condition adds 0 or 1. An offer with coins and other items is not counted as a coin
        // offer, since ContentItems lists the items besides the coins.
        coins += o.coinAmount > 0 && o.ContentItems().empty();
        lives += o.hoursUnlimitedLives > 0;
        boosters += o.booster1 + o.booster2 > 0;
        impulsive += o.impulsiveOffer;
        widget += o.appearsOnlyInWidget;
    }
    // Exactly one free offer is required, while the other kinds have lower bounds, so the
    // catalogue can grow without a change here.
    EXPECT_EQ(free, 1);
    EXPECT_GE(coins, 3);
    EXPECT_GE(lives, 2);
    EXPECT_GE(boosters, 1);
    EXPECT_GE(impulsive, 2);
    EXPECT_GE(widget, 1);
}

TEST(ShopSettingsData, ProblemsNameTheOfferTheKeyAndTheRange) {
    // Offer A breaks one rule per key: 99999999999 does not fit 32 bits and must be reported, not
    // cut down, weekday 0 is below 1, and "1332" has month 13. C repeats the id of A, and D holds
    // lives, three bonuses and two boosters, which makes 6 kinds for 4 slots.
    const auto value = nlohmann::json::parse(R"({
      "largeBlockSlots": 4,
      "IAPS": [
        {"name": "A", "googlePlayID": "pellix.a", "coinAmount": -5, "maxLevel": 99999999999,
         "daysOfWeek": [0, 6], "daysOfYear": ["1332"], "bgColor": "pink"},
        {"name": "B", "googlePlayID": "Pellix B"},
        {"name": "C", "googlePlayID": "pellix.a"},
        {"name": "D", "googlePlayID": "pellix.d", "largePack": true, "hoursUnlimitedLives": 1,
         "bonus1": 1, "bonus2": 1, "bonus3": 1, "booster1": 1, "booster2": 1,
         "neededIAPtoShow": ["pellix.zz"]},
        {"name": "E", "isPaidOffer": false, "impulsiveOffer": true, "coinAmount": 10},
        "text"
      ]})");
    ShopSettings s;
    std::vector<std::string> problems;
    s.ReadJson(value, &problems);
    const std::vector<std::string> expected = {
        "offer 0 (A): \"coinAmount\" is -5; it must be a whole number from 0 to 10000000, so 0 "
        "is used",
        "offer 0 (A): \"maxLevel\" is 99999999999; it must be a whole number from 0 to 1000000, "
        "so 0 is used",
        "offer 0 (A): \"bgColor\" must be a colour like \"#ffcc00\"",
        "offer 0 (A): \"daysOfWeek\" must list weekdays from 1 (Monday) to 7 (Sunday); the offer "
        "is shown on every weekday",
        "offer 0 (A): \"daysOfYear\" must list dates as \"MMDD\" (month 01-12, a day the month "
        "has); the offer is shown on every date",
        "offer 1 (B): \"googlePlayID\" \"Pellix B\" is not a store product id (a-z, 0-9, '_' and "
        "'.'); left out",
        "offer 2 (C): \"googlePlayID\" \"pellix.a\" is used by an earlier offer; left out",
        "offer 3 (D): holds 6 kinds of items but a large block has 4 slots; the last ones are "
        "granted but not shown",
        "offer 4 (E): a free offer cannot be impulsive; it is only listed",
        "offer 5 is not an object; left out",
        "offer D: \"neededIAPtoShow\" names \"pellix.zz\", which no paid offer sells; that "
        "condition can never hold",
    };
    // Comparing whole vectors fixes the order too. Problems come offer by offer, and the
    // neededIAPtoShow check comes last, because an offer may name one that stands later in the
    // list.
    EXPECT_EQ(problems, expected);
    // Of six entries, B, C and the bare text are dropped, which leaves A, D and E. An offer with a
    // bad number or date is kept with that value replaced.
    ASSERT_EQ(s.IAPS.size(), 3u);
    EXPECT_EQ(s.IAPS[0].coinAmount, 0);
    // One bad weekday empties the whole list: the valid 6 goes together with the 0.
    EXPECT_TRUE(s.IAPS[0].daysOfWeek.empty());

    // The file's name leads each line of a load.
    shop_test::ScratchFolder folder;
    const auto file = folder.path() / "shop_settings.json";
    ASSERT_TRUE(engine::Files::WriteAllAtomic(file, value.dump()));
    auto result = ShopSettings::Load(file, s);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.problems.size(), expected.size());
    EXPECT_EQ(result.problems[0], "shop_settings.json: " + expected[0]);
    ASSERT_TRUE(engine::Files::WriteAllAtomic(file, "{"));
    result = ShopSettings::Load(file, s);
    EXPECT_EQ(result.problems, std::vector<std::string>{
                                   "shop_settings.json: not valid JSON; the shop has no offers"});
    // s still held three offers from the load before, so this shows that a failed load clears
    // them.
    EXPECT_TRUE(s.IAPS.empty());
}

TEST(OfferSlots, MoreKindsThanSlotsNeverReachPastTheLast) {
    IAP o;
    o.hoursUnlimitedLives = 2;
    o.bonus2 = 3;
    o.booster1 = 1;
    EXPECT_EQ(o.ContentSlots(4), (std::vector<OfferItem>{{OfferItemKind::UnlimitedLives, 2},
                                                         {OfferItemKind::Bonus2, 3},
                                                         {OfferItemKind::Booster1, 1}}));
    o.bonus1 = o.bonus3 = o.booster2 = 1;
    // With all six kinds set, the sizes are 0, 1, 4, 6 and 6: the result is cut at the slot count
    // and not padded beyond the items there are.
    for (size_t slots : {0u, 1u, 4u, 6u, 9u}) {
        auto filled = o.ContentSlots(slots);
        EXPECT_EQ(filled.size(), std::min<size_t>(slots, 6));
        if (!filled.empty()) {
            EXPECT_EQ(filled.front().kind, OfferItemKind::UnlimitedLives);
        }
    }
    // A regular block without coins shows its first item in the coin place.
    IAP boosters;
    boosters.booster1 = 2;
    OfferItem first;
    ASSERT_TRUE(boosters.FirstItem(first));
    EXPECT_EQ(first, (OfferItem{OfferItemKind::Booster1, 2}));
    // An offer with no items reports false, so the caller must not use the output value then.
    EXPECT_FALSE(IAP{}.FirstItem(first));
}

}  // namespace
