// Timed impulsive offers over simulated days: the home screen asks once per visit.
#include <gtest/gtest.h>

#include "ShopFixture.h"

using namespace pellix;
using shop_test::Paid;

namespace {

class ImpulsiveSchedule : public shop_test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        IAP widget = Paid("pellix.widget", 1000);
        widget.name = "Widget";
        widget.impulsiveOffer = true;
        widget.appearsOnlyInWidget = true;
        widget.impulsiveOfferLifetime = 24;
        IAP popup = Paid("pellix.popup", 500);
        popup.name = "Popup";
        popup.impulsiveOffer = true;
        popup.canOnlyBePurchasedOnce = true;
        settings.IAPS = {widget, popup};
        NewRun();
    }
    // A new run of the app: a new shop (one popup per run), the same player record.
    void NewRun() {
        shop.reset();
        shop = std::make_unique<ShopManager>(settings, nullptr, "");
        for (IAP& o : shop->shopSettings.IAPS)
            o.isLoaded = true;
        shop->AddListener(&listener);
    }
    std::vector<std::string> Visit() {
        listener.events.clear();
        shop->ShowImpulsiveOffer();
        return listener.events;
    }
    using Events = std::vector<std::string>;
    ShopSettings settings;
};

TEST_F(ImpulsiveSchedule, AWidgetOfferRunsItsDayThenRestsAWeek) {
    const int32_t t = SaveManager::GetTimestamp();
    EXPECT_EQ(Visit(), (Events{"popup Widget", "widget Widget 86400"}));
    EXPECT_EQ(Player().tmpImpOfferIds, std::vector<std::string>{"pellix.widget"});
    EXPECT_EQ(Player().tmpImpOfferEnds, std::vector<int32_t>{t + 86400});
    PlayerData stored;
    ASSERT_TRUE(stored.ReadJsonText(prefs->GetString("playerdata")));
    EXPECT_EQ(stored.tmpImpOfferEnds, Player().tmpImpOfferEnds) << "saved at once";

    // Back on the home screen in the same run: the widget, no second popup.
    clock.Advance(600);
    EXPECT_EQ(Visit(), (Events{"widget Widget 85800"}));

    // Six hours later in a new run: the widget with what is left; the popup may show another
    // offer, never the widget-only one a second time.
    clock.Advance(6 * 3600 - 600);
    NewRun();
    EXPECT_EQ(Visit(), (Events{"widget Widget 64800", "popup Popup"}));

    // Ended: not offered for seven days.
    clock.SetUtc(t + 86400 + 1);
    NewRun();
    EXPECT_EQ(Visit(), (Events{"popup Popup"}));
    clock.SetUtc(t + 86400 + 7 * 86400);
    NewRun();
    EXPECT_EQ(Visit(), (Events{"popup Popup"}));
    EXPECT_EQ(Player().tmpImpOfferIds.size(), 1u);

    // A week after its end the entry is dropped (and saved) and the offer may come again.
    clock.SetUtc(t + 86400 + 7 * 86400 + 1);
    NewRun();
    SaveManager::AddPurchase("pellix.popup");  // the other offer is out of the way
    EXPECT_EQ(Visit(), (Events{"popup Widget", "widget Widget 86400"}));
    EXPECT_EQ(Player().tmpImpOfferEnds,
              std::vector<int32_t>{static_cast<int32_t>(clock.UtcNowSeconds()) + 86400});
}

TEST_F(ImpulsiveSchedule, TwoHomeStartsInOneRunShowOnePopup) {
    EXPECT_EQ(Visit().front(), "popup Widget");
    EXPECT_TRUE(shop->showedImpulsivePopupInSession);
    clock.Advance(90000);  // the widget offer ended; the other one would be due
    EXPECT_EQ(Visit(), Events{});
    NewRun();
    EXPECT_EQ(Visit(), (Events{"popup Popup"}));
}

TEST_F(ImpulsiveSchedule, ABoughtTimedOfferEndsAtOnce) {
    EXPECT_EQ(Visit().front(), "popup Widget");
    GrantOffer(*shop->shopSettings.Find("pellix.widget"), true);
    EXPECT_EQ(Player().tmpImpOfferEnds, std::vector<int32_t>{0});
    // Its widget is not restored: the offer has ended (long enough ago to leave the lists).
    EXPECT_EQ(Visit(), Events{});
    EXPECT_TRUE(Player().tmpImpOfferIds.empty());
    EXPECT_TRUE(Player().tmpImpOfferEnds.empty());
}

}  // namespace
