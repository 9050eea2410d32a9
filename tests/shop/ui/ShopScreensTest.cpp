// The shop's screens on the real UI layer, headless, over the store simulator: the list waits
// for the store and fits the window, a purchase answered on the sheet grants once and shows
// the reward popup, a failed one the failed-purchase popup, a cancelled one nothing, the timed
// offer pops up once per run.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/loc/Localization.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "menu/MenuManager.h"
#include "rewards/RewardCanvas.h"
#include "shop/ShopFixture.h"
#include "shop/ui/ShopScreens.h"
#include "shop/ui/ShopUi.h"

namespace shop_test {
namespace {

using namespace pellix;

// Drives the shop's screens without a window: a test builds the shop and its ShopUi, opens a
// popup, presses Buy and reads the resulting objects. Run advances the store and the engine
// together, so store answers and popup closing both need time to pass. The sheet is scripted in
// the purchase tests, and the last test drives the real sheet popup alone. The screens, the menu
// services and the popup instances are static state, so each test clears them, and the ShopUi must
// go before the shop it refers to.
class ShopScreensTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        engine::UI::Reset();
        engine::Localization::Get().LoadDefault();
        engine::Localization::Get().SetLanguage("en");
        engine::Screen::SetSize(540, 1170);
        // Set after the base SetUp, which loads the record. The level takes part in ShouldShow and
        // so decides which offers are listed.
        Player().level = 20;
        MenuManager::services = {};
    }
    void TearDown() override {
        // ShopUi was built on a reference to the shop, and the base TearDown destroys the shop, so
        // the ui has to go first.
        ui.reset();
        // The services are static: functions installed by one test would still be there in the
        // next.
        MenuManager::services = {};
        engine::Engine::Reset();
        engine::UI::Reset();
        ShopTest::TearDown();
    }
    // The shop with its screens; the store not yet asked.
    void MakeShop() {
        auto simulator = std::make_unique<StoreSimulator>(SimulatorOptions());
        // Kept apart from the fixture's simulator pointer, which only StartShop sets and which
        // stays null in these tests.
        simulator_ = simulator.get();
        shop = std::make_unique<ShopManager>(ShippedShop(), std::move(simulator),
                                             folder.path() / StoreSimulator::kPublicKeyFile);
        ui = std::make_unique<ShopUi>(*shop);
        shop->AddListener(&listener);
    }
    // Engine frames with the store pumped, as the game's frame hook does.
    void Run(float seconds) {
        // Frames of a thirtieth of a second. The store is updated before the engine, so an answer
        // is already there when the same frame runs the screens.
        for (float t = 0; t < seconds; t += 1.0f / 30) {
            if (shop) shop->Update(1.0 / 30);
            engine::Engine::Frame(1.0f / 30);
        }
    }
    // The offers the list should hold, in order.
    std::vector<std::string> Expected() {
        shop->SetNow();
        std::vector<std::string> ids;
        // Applies the list rule, not the popup rule, and leaves out a free offer marked as a large
        // pack. The order is that of the settings.
        for (const IAP& o : shop->shopSettings.IAPS)
            if (shop->ShouldShow(&o, false) && !(o.largePack && !o.isPaidOffer))
                ids.push_back(o.name);
        return ids;
    }
    static std::vector<std::string> Shown(const ShopContainer& c) {
        std::vector<std::string> names;
        for (const IAPBlock* b : c.blocks)
            names.push_back(b->iap.name);
        return names;
    }
    // Null when the offer is not listed. The pointer holds only until the list is built again, for
    // instance after a grant.
    IAPBlock* BlockOf(const ShopContainer& c, const std::string& name) {
        for (IAPBlock* b : c.blocks)
            if (b->iap.name == name) return b;
        return nullptr;
    }

    std::unique_ptr<ShopUi> ui;
    StoreSimulator* simulator_ = nullptr;
};

TEST_F(ShopScreensTest, TheListWaitsForTheStoreThenFitsEveryWindow) {
    struct Size {
        int w, h;
    };
    // A small window, a large one of the same shape and a taller one. Each round builds its own
    // shop, so the list starts offline every time.
    for (Size s : {Size{360, 640}, Size{1080, 1920}, Size{1440, 3200}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        engine::Screen::SetSize(s.w, s.h);
        MakeShop();
        ShopPopupCanvas* popup = ShopPopupCanvas::Open();
        ASSERT_NE(popup, nullptr);
        // No start has been asked for yet, so the list stays offline however long this runs.
        Run(0.6f);
        // Offline until the store answers; then the blocks, free gift included.
        ASSERT_NE(popup->shopContainer->offlineMsg, nullptr);
        EXPECT_TRUE(popup->shopContainer->blocks.empty());
        shop->InitializePurchasing();
        // Well past the half second the simulator waits before it answers.
        Run(2.0f);
        ShopContainer* list = popup->shopContainer;
        EXPECT_EQ(list->offlineMsg, nullptr);
        EXPECT_EQ(Shown(*list), Expected());
        ASSERT_FALSE(list->blocks.empty());
        // Every block inside the list's width; the content tall enough to scroll to the last.
        const float width = list->list.viewport->rect().width;
        float bottom = 0;
        for (const IAPBlock* b : list->blocks) {
            // Compares the width only. Below, y grows upwards: a block at -200 that is 300 high
            // ends at -500, so the content must be at least 500 high. After the loop bottom
            // belongs to the last block.
            EXPECT_LE(b->blockRect->sizeDelta.x, width);
            bottom = b->blockRect->anchoredPosition.y - b->blockRect->sizeDelta.y;
        }
        EXPECT_GE(list->scrollContentRect->sizeDelta.y, -bottom);
        // Paid prices are the store's own text.
        for (const IAPBlock* b : list->blocks) {
            if (!b->iap.isPaidOffer) continue;
            const StoreProduct* p = shop->Store()->Product(b->iap.googlePlayID);
            ASSERT_NE(p, nullptr);
            // The label adds only bold tags to the store's text, so the price keeps the currency
            // format of the locale.
            EXPECT_EQ(b->priceTxt->main->text, "<b>" + p->localizedPriceString + "</b>");
        }
        // The scene goes first, then the ui, then the shop, so no screen outlives what it was
        // built on.
        engine::Engine::Reset();
        engine::UI::Reset();
        ui.reset();
        shop.reset();
    }
}

TEST_F(ShopScreensTest, AConfirmedPurchaseGrantsOnceAndShowsTheRewardPopup) {
    MakeShop();
    shop->InitializePurchasing();
    Run(1.0f);
    ShopPopupCanvas* popup = ShopPopupCanvas::Open();
    Run(0.6f);
    IAPBlock* block = BlockOf(*popup->shopContainer, "CoinsSmall");
    ASSERT_NE(block, nullptr);
    const int32_t before = Player().coins;
    // Pins the shipped amount, on which the expected coins and the reward below depend.
    ASSERT_EQ(block->iap.coinAmount, 500);
    // The decision must be queued before Buy, since the sheet takes it when the store asks.
    sheet->Push(SheetDecision::Confirm);
    block->Buy();  // the list is rebuilt after the grant: `block` is gone
    Run(1.0f);
    EXPECT_EQ(Player().coins, before + 500);
    EXPECT_EQ(ui->rewardPopupsShown, 1);
    ASSERT_NE(RewardCanvas::instance, nullptr);
    // An ASSERT, because the next line reads the first item.
    ASSERT_EQ(RewardCanvas::instance->items.size(), 1u);
    EXPECT_EQ(RewardCanvas::instance->items[0].amount, 500);
    EXPECT_EQ(ShopPopupCanvas::instance, nullptr);  // the shop closed after the purchase
    EXPECT_EQ(FailedPurchase::instance, nullptr);
    // Frames later (and the store started again) nothing more is granted.
    Run(2.0f);
    // Two more seconds of frames would show a second delivery of the same transaction, both in the
    // coins and in the popup count.
    EXPECT_EQ(Player().coins, before + 500);
    EXPECT_EQ(ui->rewardPopupsShown, 1);
}

TEST_F(ShopScreensTest, AFailedPurchaseTellsTheBuyerACancelledOneSaysNothing) {
    struct Case {
        SheetDecision decision;
        bool failedPopup;
    };
    // Both outcomes leave the coins as they were and the shop open; only the failure raises a
    // popup.
    for (Case c : {Case{SheetDecision::Fail, true}, Case{SheetDecision::Cancel, false}}) {
        SCOPED_TRACE(c.failedPopup ? "fail" : "cancel");
        MakeShop();
        shop->InitializePurchasing();
        Run(1.0f);
        ShopPopupCanvas* popup = ShopPopupCanvas::Open();
        Run(0.6f);
        IAPBlock* block = BlockOf(*popup->shopContainer, "CoinsMedium");
        ASSERT_NE(block, nullptr);
        const int32_t before = Player().coins;
        // Pushed for this one purchase; the next round queues its own decision on the same sheet.
        sheet->Push(c.decision);
        block->Buy();
        Run(1.0f);
        EXPECT_EQ(Player().coins, before);
        EXPECT_EQ(FailedPurchase::instance != nullptr, c.failedPopup);
        EXPECT_EQ(ui->rewardPopupsShown, 0);
        EXPECT_NE(ShopPopupCanvas::instance, nullptr);  // the shop stays as it was
        // Closing takes some frames, so instance becomes null only after the Run below. In the
        // cancel round there is nothing to close.
        if (FailedPurchase::instance != nullptr) {
            FailedPurchase::instance->Close();
            Run(0.5f);
            EXPECT_EQ(FailedPurchase::instance, nullptr);
        }
        engine::Engine::Reset();
        engine::UI::Reset();
        ui.reset();
        shop.reset();
    }
}

TEST_F(ShopScreensTest, TheFreeGiftIsClaimedOnceAndLeavesTheList) {
    MakeShop();
    shop->InitializePurchasing();
    Run(1.0f);
    ShopPopupCanvas* popup = ShopPopupCanvas::Open();
    Run(0.6f);
    IAPBlock* gift = BlockOf(*popup->shopContainer, "FreeDailyGift");
    ASSERT_NE(gift, nullptr);
    // The word comes from the English texts chosen in SetUp, not from the store.
    EXPECT_EQ(gift->priceTxt->main->text, "<b>Free</b>");
    const int32_t before = Player().coins;
    // A free offer skips the sheet and the store, so 0.2 seconds are enough and no decision is
    // pushed.
    gift->Buy();
    Run(0.2f);
    EXPECT_EQ(Player().coins, before + 25);
    EXPECT_EQ(ui->rewardPopupsShown, 1);
    // The claim marks the day, so ShouldShow refuses the gift and the rebuilt list has no block
    // for it. The old gift pointer must not be used from here on.
    EXPECT_EQ(BlockOf(*popup->shopContainer, "FreeDailyGift"), nullptr);
}

TEST_F(ShopScreensTest, TheTimedOfferPopsUpOncePerRun) {
    MakeShop();
    ui->InstallMenuServices();
    MenuServices& s = MenuManager::services;
    // Calling an empty std::function throws, so all four are checked before the first is used.
    ASSERT_TRUE(s.storeStarted && s.initializePurchasing && s.showImpulsiveOffer && s.buildShop);
    EXPECT_FALSE(s.storeStarted());
    s.initializePurchasing();
    // True before a single frame has run: storeStarted says that the start was asked for, not that
    // the store has answered. That is why IsInitialized is checked separately after a second.
    EXPECT_TRUE(s.storeStarted());
    Run(1.0f);
    ASSERT_TRUE(shop->IsInitialized());
    engine::GameObject* first = ui->ShowImpulsiveOffer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(ImpulsiveOffer::instance, nullptr);
    ImpulsiveOffer* offer = ImpulsiveOffer::instance;
    EXPECT_TRUE(offer->iap.largePack);
    EXPECT_EQ(offer->title->main->text, "<b>" + offer->largePackTitleText + "</b>");
    // There may be fewer pictures than items, because a block has a limited number of slots, but
    // not more.
    EXPECT_LE(offer->bonusContainerImgs.size(), offer->iap.ContentItems().size());
    Run(0.5f);
    offer->Close();
    Run(0.5f);
    EXPECT_EQ(ImpulsiveOffer::instance, nullptr);
    // The first popup is closed and the store is still ready, yet the same ShopUi shows no second
    // one. The offer pointer is no longer valid at this point.
    EXPECT_EQ(ui->ShowImpulsiveOffer(), nullptr);
}

TEST_F(ShopScreensTest, TheSheetPopupAnswersOnceAndCancelsWhenItGoes) {
    StoreProduct product;
    product.id = "pellix.coins.small";
    product.localizedPriceString = "$0.99";
    std::vector<SheetDecision> answers;
    KitPurchaseSheet kit;
    // The callback keeps a reference to answers, which is declared before kit and so outlives it.
    kit.Ask(product, [&](SheetDecision d) { answers.push_back(d); });
    PurchaseSheetPopup* popup = PurchaseSheetPopup::instance;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->noticeTxt->main->text, "Test purchase — no money is charged");
    EXPECT_EQ(popup->priceTxt->main->text, "<b>$0.99</b>");
    // Both buttons are pressed with no frame between them, as in a fast double tap. Only the first
    // press may answer, otherwise one purchase would be both confirmed and cancelled.
    popup->confirmButton->onClick();
    popup->cancelButton->onClick();
    Run(0.5f);
    EXPECT_EQ(answers, std::vector<SheetDecision>{SheetDecision::Confirm});
    EXPECT_EQ(PurchaseSheetPopup::instance, nullptr);
    // A sheet taken away unanswered (the scene changed) is a cancel.
    kit.Ask(product, [&](SheetDecision d) { answers.push_back(d); });
    ASSERT_NE(PurchaseSheetPopup::instance, nullptr);
    // Destroys the popup at once and runs no frame, so the cancel must come from the destruction
    // itself. Without it the purchase would wait for an answer for ever.
    engine::DestroyImmediate(PurchaseSheetPopup::instance->gameObject());
    EXPECT_EQ(answers.back(), SheetDecision::Cancel);
    // One answer for each Ask: the confirm from the first and the cancel from this one.
    EXPECT_EQ(answers.size(), 2u);
}

}  // namespace
}  // namespace shop_test
