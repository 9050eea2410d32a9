// Which offers the shop list and the impulsive popup admit.
#include <gtest/gtest.h>

#include "ShopFixture.h"

using namespace pellix;
using shop_test::Paid;

namespace {

// Tests the rules that decide whether an offer appears in the shop's list or as a popup. The shop
// is built without a store, so a test sets isLoaded itself, changes the player record, moves the
// manual clock with At and asks through Show. The same record and preference store serve the
// free-offer tests, which claim the gift, check the coins and the saved day, and make a save fail.
class ShouldShow : public shop_test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // No store needed: the visibility rules read the record, the offer and the date.
        shop = std::make_unique<ShopManager>(ShopSettings{}, nullptr, "");
    }
    // SetNow takes the date from the clock into the shop's MMDD and dayOfWeek. Calling it before
    // each question makes a clock moved by At count.
    bool Show(const IAP& offer, bool impulsive = false) {
        shop->SetNow();
        return shop->ShouldShow(&offer, impulsive);
    }
    // std::tm counts years from 1900 and months from 0, so 1 March 2026 is stored as 126, 2, 1.
    // timegm reads the fields as UTC, which is also the fixture's local zone, so the calendar day
    // stays the one given.
    void At(int year, int month, int day) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = 12;
        clock.SetUtc(static_cast<double>(timegm(&tm)));
    }
};

// Works on a copy and marks it as sold by the store, without which a paid offer is not shown.
IAP Loaded(IAP o) {
    o.isLoaded = true;
    return o;
}

TEST_F(ShouldShow, LevelAndPurchaseBounds) {
    struct Case {
        const char* what;
        int32_t level, minLevel, maxLevel, minPurchases, maxPurchases;
        std::vector<std::string> bought;
        bool shown;
    };
    // Both level bounds are inclusive: levels 5 and 9 pass for minLevel 5 and maxLevel 9.
    // maxPurchases is exclusive: with 3, two bought products pass and three do not. For both
    // maxima 0 means no limit.
    const Case cases[] = {
        {"maxLevel 0 is no upper bound", 5000, 0, 0, 0, 0, {}, true},
        {"below minLevel", 4, 5, 0, 0, 0, {}, false},
        {"at minLevel", 5, 5, 0, 0, 0, {}, true},
        {"at maxLevel", 9, 0, 9, 0, 0, {}, true},
        {"above maxLevel", 10, 0, 9, 0, 0, {}, false},
        {"minPurchases not reached", 1, 0, 0, 2, 0, {"a"}, false},
        {"minPurchases reached", 1, 0, 0, 2, 0, {"a", "b"}, true},
        {"maxPurchases 3 with two bought", 1, 0, 0, 0, 3, {"a", "b"}, true},
        {"maxPurchases 3 with three bought", 1, 0, 0, 0, 3, {"a", "b", "c"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IAP o = Loaded(Paid("pellix.offer"));
        o.minLevel = c.minLevel;
        o.maxLevel = c.maxLevel;
        o.minPurchases = c.minPurchases;
        o.maxPurchases = c.maxPurchases;
        Player().level = c.level;
        Player().purchases = c.bought;
        EXPECT_EQ(Show(o), c.shown);
    }
}

TEST_F(ShouldShow, BuyingTheSameProductTwiceCountsOnce) {
    IAP o = Loaded(Paid("pellix.offer"));
    o.maxPurchases = 3;
    // Four calls leave two entries, and 2 is below 3, so the offer stays. The third distinct
    // product then hides it.
    for (const char* id : {"a", "b", "b", "b"})
        SaveManager::AddPurchase(id);
    EXPECT_EQ(Player().purchases.size(), 2u);
    EXPECT_TRUE(Show(o));
    SaveManager::AddPurchase("c");
    EXPECT_FALSE(Show(o));
}

TEST_F(ShouldShow, WeekdaysAndDates) {
    IAP weekend = Loaded(Paid("pellix.weekend"));
    weekend.daysOfWeek = {6, 7};
    IAP christmas = Loaded(Paid("pellix.christmas"));
    christmas.daysOfYear = {"1224", "1225"};
    struct Case {
        int y, m, d;
        bool weekendShown, christmasShown;
    };
    // The weekend offer names no dates and the Christmas offer names no weekdays; an empty list
    // sets no condition. 25 December 2026 is a Friday, so only the dated offer shows.
    const Case cases[] = {
        {2026, 12, 25, false, true},   // Friday
        {2026, 12, 26, true, false},   // Saturday
        {2026, 12, 27, true, false},   // Sunday
        {2026, 12, 28, false, false},  // Monday
        {2026, 12, 24, false, true},
        {2027, 1, 24, true, false},  // "0124": a zero-padded month, not "124"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        At(c.y, c.m, c.d);
        EXPECT_EQ(Show(weekend), c.weekendShown);
        EXPECT_EQ(Show(christmas), c.christmasShown);
    }
    // 4 January 2027 is a Monday: both parts of MMDD are padded to two digits, and the week starts
    // with 1.
    At(2027, 1, 4);
    shop->SetNow();
    EXPECT_EQ(shop->MMDD, "0104");
    EXPECT_EQ(shop->dayOfWeek, 1);
}

TEST_F(ShouldShow, ListAndPopupPlaces) {
    IAP plain = Loaded(Paid("pellix.plain"));
    IAP impulsive = Loaded(Paid("pellix.impulsive"));
    impulsive.impulsiveOffer = true;
    // Copied after impulsiveOffer was set, so both widget offers are impulsive as well and differ
    // from each other only in the lifetime.
    IAP widget = impulsive;
    widget.appearsOnlyInWidget = true;
    widget.impulsiveOfferLifetime = 24;
    IAP widgetNoTimer = widget;
    widgetNoTimer.impulsiveOfferLifetime = 0;
    IAP notLoaded = Paid("pellix.notloaded");
    struct Case {
        const char* what;
        const IAP* offer;
        bool inList, asPopup;
    };
    const Case cases[] = {
        {"plain offer: list only", &plain, true, false},
        {"impulsive offer: both", &impulsive, true, true},
        {"widget-only offer: popup only", &widget, false, true},
        {"widget-only with lifetime 0: never", &widgetNoTimer, false, false},
        {"paid offer the store does not sell", &notLoaded, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(*c.offer, false), c.inList);
        EXPECT_EQ(Show(*c.offer, true), c.asPopup);
    }
    // A null offer is answered with false, so the shop does not read through it.
    EXPECT_FALSE(shop->ShouldShow(nullptr, false));
}

TEST_F(ShouldShow, OncePurchasesAndNeededOffers) {
    IAP once = Loaded(Paid("pellix.once"));
    once.canOnlyBePurchasedOnce = true;
    IAP follow = Loaded(Paid("pellix.follow"));
    // One of the needed products is enough: buying pellix.b alone brings the offer up.
    follow.neededIAPtoShow = {"pellix.a", "pellix.b"};
    EXPECT_TRUE(Show(once));
    EXPECT_FALSE(Show(follow));
    SaveManager::AddPurchase("pellix.b");
    EXPECT_TRUE(Show(follow));
    SaveManager::AddPurchase("pellix.once");
    EXPECT_FALSE(Show(once));
}

TEST_F(ShouldShow, FreeOfferOncePerDayNumber) {
    // isLoaded stays false here, because a free offer is shown without being sold by the store.
    IAP gift;
    gift.name = "FreeDailyGift";
    gift.isPaidOffer = false;
    gift.coinAmount = 25;
    At(2026, 3, 1);  // day 60
    EXPECT_TRUE(Show(gift));
    EXPECT_FALSE(Show(gift, true)) << "a free offer is never a popup";
    EXPECT_TRUE(shop->ClaimFreeOffer(gift));
    // A new record starts with 300 coins, and the gift adds 25.
    EXPECT_EQ(Player().coins, 325);
    EXPECT_FALSE(Show(gift));
    // ClaimFreeOffer checks the day itself, so a caller that skips ShouldShow cannot grant twice.
    EXPECT_FALSE(shop->ClaimFreeOffer(gift)) << "claimed twice on one day";
    EXPECT_EQ(Player().coins, 325);
    At(2026, 3, 2);  // day 61
    EXPECT_TRUE(Show(gift));
    EXPECT_TRUE(shop->ClaimFreeOffer(gift));
    // A year later on the same day number, without a claim in between: refused. 2027 is no
    // leap year, so 2 March is day 61 again.
    At(2027, 3, 2);
    EXPECT_EQ(SaveManager::LocalDayOfYear(), 61);
    EXPECT_FALSE(Show(gift));
    EXPECT_FALSE(shop->ClaimFreeOffer(gift));
    // Day 60 differs from the stored 61, so the gift is back although 60 is the smaller number:
    // the days are compared for equality, not for order.
    At(2027, 3, 1);
    EXPECT_TRUE(Show(gift));
    EXPECT_EQ(Player().coins, 350);
    // The claim is saved with the day in one write.
    PlayerData stored;
    // Reads the text in the preference store, not the record in memory, so it proves that the
    // claim was written.
    ASSERT_TRUE(stored.ReadJsonText(prefs->GetString("playerdata")));
    EXPECT_EQ(stored.coins, 350);
    EXPECT_EQ(stored.lastDayFreeOffer, 61);
}

TEST_F(ShouldShow, AFreeClaimThatCannotBeSavedGivesNothing) {
    IAP gift;
    gift.name = "FreeDailyGift";
    gift.isPaidOffer = false;
    gift.coinAmount = 25;
    prefs->failWrites = true;
    EXPECT_FALSE(shop->ClaimFreeOffer(gift));
    EXPECT_EQ(Player().coins, 300);
    // The day must be rolled back with the coins. If it stayed marked, the claim below would be
    // refused on the same date and the player would lose the gift.
    EXPECT_EQ(Player().lastDayFreeOffer, 0);
    prefs->failWrites = false;
    EXPECT_TRUE(shop->ClaimFreeOffer(gift));
}

}  // namespace
