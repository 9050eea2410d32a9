// The shop on the home screen as the game wires it: the desktop store simulator in a scratch
// folder, the shop's screens joined to the home screen, the store's answers pumped every frame.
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
#include "engine/scene/Engine.h"
#include "home/HomeEconomy.h"
#include "life/LifeMenu.h"
#include "life/LifePopup.h"
#include "liveops/ui/LocalEventPopup.h"
#include "menu/HomeFixture.h"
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
    ShopManager& s = app::StartShop(folder);
    Home();
    Step(5 * kSecond);
    ASSERT_TRUE(s.IsInitialized());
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
    app::StopShopFrames();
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
        app::StartShop(folder);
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
    }
    app::StopShopFrames();
}

}  // namespace
}  // namespace pellix::testing_menu
