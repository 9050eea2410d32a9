// The shop on the home screen as the game wires it: the desktop store simulator in a scratch
// folder, the shop's screens joined to the home screen, the store's answers pumped every frame.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameBoardServices.h"
#include "app/LiveOpsWiring.h"
#include "app/ShopWiring.h"
#include "boardview/BonusPopup.h"
#include "dailygift/DailyGiftSettings.h"
#include "dailygift/DailySpin.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "home/HomeEconomy.h"
#include "life/LifeMenu.h"
#include "life/LifePopup.h"
#include "liveops/ui/LocalEventPopup.h"
#include "menu/HomeFixture.h"
#include "menu/NavigationBar.h"
#include "menu/WidgetManager.h"
#include "rewards/RewardCanvas.h"
#include "settings/DesignerData.h"
#include "shop/DesktopShop.h"
#include "shop/PurchaseSheet.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopScreens.h"
#include "shop/ui/ShopUi.h"

namespace pellix::testing_menu {
namespace {

using engine::GameObject;

class HomeShop : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pellix-homeshop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        StopShop();
        LifePopup::defaultCoinShop = nullptr;
        BonusPopup::openCoinShopOffBoard = nullptr;
        HomeTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The shop as the composition root makes it, before the home scene loads.
    void StartShop() {
        DesktopShopOptions options;
        options.dataFolder = folder;
        options.designerData = DesignerData::DataDir();
        options.locale = "en_US";
        options.sheet = sheet;
        shop = MakeDesktopShop(options, std::cerr);
        ASSERT_NE(shop, nullptr);
        ui = std::make_unique<ShopUi>(*shop);
        ui->InstallMenuServices();
        ShopManager* s = shop.get();
        hook =
            engine::Engine::AddFrameHook(engine::FrameStage::BeforeUpdate, [s] { s->Update(kDt); });
    }
    void StopShop() {
        if (hook >= 0) engine::Engine::RemoveFrameHook(hook);
        hook = -1;
        ui.reset();
        shop.reset();
    }

    std::filesystem::path folder;
    std::shared_ptr<ScriptedPurchaseSheet> sheet = std::make_shared<ScriptedPurchaseSheet>();
    std::unique_ptr<ShopManager> shop;
    std::unique_ptr<ShopUi> ui;
    int hook = -1;
};

TEST_F(HomeShop, TimedOfferIsQueuedOnceWhenTheStoreComesUpAndShows) {
    Player(20);  // past the starter pack's level, never bought anything
    StartShop();
    Home();
    Step(3 * kSecond);
    ASSERT_TRUE(shop->IsInitialized());
    ASSERT_NE(ImpulsiveOffer::instance, nullptr);
    EXPECT_EQ(ImpulsiveOffer::instance->iap.googlePlayID, "pellix.pack.starter");
    EXPECT_TRUE(shop->showedImpulsivePopupInSession);
    EXPECT_EQ(MenuManager::instance->currentPopup.get(), ImpulsiveOffer::instance->gameObject());

    // Closed, it does not come back in this run, neither by itself nor on the next home visit.
    ImpulsiveOffer::instance->Close();
    Step(2 * kSecond);
    EXPECT_EQ(ImpulsiveOffer::instance, nullptr);
    Home();
    Step(3 * kSecond);
    EXPECT_EQ(ImpulsiveOffer::instance, nullptr);
}

TEST_F(HomeShop, TimedOfferShowsOnceThePlayerPassesItsLevel) {
    Player(7);  // one level short of the starter pack
    StartShop();
    Home();
    Step(3 * kSecond);
    ASSERT_TRUE(shop->IsInitialized());
    EXPECT_EQ(ImpulsiveOffer::instance, nullptr);
    engine::SceneManager::LoadScene("Board");
    Step(2);
    SaveManager::playerData->level = 8;
    Home();
    Step(3 * kSecond);
    ASSERT_NE(ImpulsiveOffer::instance, nullptr);
}

// With the whole home screen wired as the game runs it, the offer waits behind the day's wheel
// and the event popups and comes up once they are dealt with the way a player would.
TEST_F(HomeShop, TimedOfferWaitsBehindTheDaysOtherPopups) {
    Player(20);
    DailyGiftSettings wheel;
    DailyGiftSettings::Load(DesignerData::DataDir() / "daily_gift_settings.json", wheel, nullptr);
    InstallHomeEconomy(StarChestSettings{}, wheel);
    app::InstallLiveOpsHome();
    StartShop();
    Home();
    Step(5 * kSecond);
    ASSERT_TRUE(shop->IsInitialized());
    EXPECT_EQ(ImpulsiveOffer::instance, nullptr);  // the wheel comes first
    int dealtWith = 0;
    for (; dealtWith < 20 && ImpulsiveOffer::instance == nullptr; ++dealtWith) {
        if (DailySpin::instance != nullptr) {
            DailySpin::instance->StopSpin();
        } else if (RewardCanvas::instance != nullptr) {
            RewardCanvas::instance->Claim();
        } else if (LocalEventPopup::instance != nullptr) {
            LocalEventPopup::instance->Close();
        }
        Step(4 * kSecond);
    }
    ASSERT_NE(ImpulsiveOffer::instance, nullptr);
    EXPECT_GT(dealtWith, 0);
    EXPECT_TRUE(MenuManager::instance->popupQueues.empty());
}

// A timed offer that lives in its widget: it shows once with its widget, a tap on the widget
// brings the popup back after it was closed, and buying it takes the widget away.
TEST_F(HomeShop, WidgetOnlyOfferReopensFromItsWidgetUntilBought) {
    clock.SetUtc(clock.UtcNowSeconds() + 86400);  // Saturday: the weekend pack's day
    PlayerData& p = Player(20);
    p.purchases = {"pellix.pack.starter"};  // the starter pack is gone
    StartShop();
    Home();
    Step(3 * kSecond);
    ASSERT_NE(ImpulsiveOffer::instance, nullptr);
    EXPECT_EQ(ImpulsiveOffer::instance->iap.googlePlayID, "pellix.pack.weekend");
    auto widgetOf = [](const std::string& id) -> Widget* {
        if (WidgetManager::instance == nullptr) return nullptr;
        for (Widget* w : WidgetManager::instance->Widgets)
            if (w != nullptr && w->type == Widget::Type::ImpulsiveOffer && w->key == id) return w;
        return nullptr;
    };
    Widget* widget = widgetOf("pellix.pack.weekend");
    ASSERT_NE(widget, nullptr);
    EXPECT_NEAR(static_cast<double>(widget->endTimestamp), clock.UtcNowSeconds() + 48 * 3600, 5);

    ImpulsiveOffer::instance->Close();
    Step(kSecond);
    ASSERT_EQ(ImpulsiveOffer::instance, nullptr);
    widget->ClickOnWidget();
    Step(2);
    ASSERT_NE(ImpulsiveOffer::instance, nullptr);
    EXPECT_EQ(ImpulsiveOffer::instance->iap.googlePlayID, "pellix.pack.weekend");

    sheet->Push(SheetDecision::Confirm);
    ImpulsiveOffer::instance->Buy();
    Step(2 * kSecond);
    EXPECT_EQ(widgetOf("pellix.pack.weekend"), nullptr);
    EXPECT_EQ(ImpulsiveOffer::instance, nullptr);
    ASSERT_NE(std::find(p.purchases.begin(), p.purchases.end(), "pellix.pack.weekend"),
              p.purchases.end());
}

// A window resized with the shop tab open lays its blocks out again to the new width.
TEST_F(HomeShop, ShopListFollowsAWindowResize) {
    Player(20).lastDaily = SaveManager::LocalDayOfYear();
    StartShop();
    Home();
    Step(2 * kSecond);
    if (ImpulsiveOffer::instance != nullptr) ImpulsiveOffer::instance->Close();
    ASSERT_NE(NavigationBar::instance, nullptr);
    NavigationBar::instance->ClickOnBtn(0);  // the shop tab
    Step(kSecond);
    ASSERT_NE(ShopMenu::instance, nullptr);
    ShopContainer* list = ShopMenu::instance->shopContainer;
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->blocks.empty());
    const auto widest = [list] {
        float w = 0;
        for (IAPBlock* b : list->blocks)
            w = std::max(w, b->blockRect->rect().width);
        return w;
    };
    const auto viewport = [list] { return list->list.viewport->rect().width; };
    const float before = widest();
    const float viewportBefore = viewport();
    EXPECT_LE(before, viewport());
    const size_t count = list->blocks.size();

    engine::Screen::SetSize(450, 1125);  // a taller, narrower phone: narrower blocks
    Step(kSecond);
    EXPECT_EQ(list->blocks.size(), count);
    EXPECT_LE(widest(), viewport());
    ASSERT_NE(viewport(), viewportBefore);
    EXPECT_LT(widest(), before);
    for (IAPBlock* b : list->blocks)
        EXPECT_GT(b->blockRect->rect().width, 0);
}

// Every place that finds the coins short opens the shop as a popup: the board's continue offer
// and bonus purchase (through the game's board services), the booster purchase of the home
// screen, and the life popup's refill.
TEST_F(HomeShop, EveryCoinShortPathOpensTheShopPopup) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    app::GameBoardServices board;
    const std::vector<Case> cases = {
        {"board services", [&] { board.OpenCoinShop(); }},
        {"booster purchase off the board",
         [] {
             BonusPopup* popup = BonusPopup::InitializeBooster(1);
             ASSERT_NE(popup, nullptr);
             EXPECT_FALSE(popup->BuyAndContinue());
         }},
        {"life popup refill",
         [] {
             ASSERT_NE(MenuManager::instance->lifeMenu, nullptr);
             LifePopup* life = MenuManager::instance->lifeMenu->OpenLifePopup();
             ASSERT_NE(life, nullptr);
             EXPECT_EQ(life->RefillBtn(), LifePopup::RefillResult::OpenedShop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData& p = Player(20);
        p.coins = 0;
        p.lives = 2;
        p.lifeTimestamp =
            static_cast<int32_t>(clock.UtcNowSeconds());  // the next life is on its way
        p.lastDaily = SaveManager::LocalDayOfYear();
        StartShop();
        app::InstallCoinShopEntries();
        Home();
        Step(kSecond);
        if (ImpulsiveOffer::instance != nullptr) ImpulsiveOffer::instance->Close();
        Step(kSecond);
        ASSERT_EQ(ShopPopupCanvas::instance, nullptr);
        c.open();
        Step(2);
        EXPECT_NE(ShopPopupCanvas::instance, nullptr);
        engine::SceneManager::LoadScene("Board");
        Step(2);
        StopShop();
    }
}

}  // namespace
}  // namespace pellix::testing_menu
