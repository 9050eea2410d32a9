// The bonus and booster purchase popup on a dressed board: coins, the advert, too few coins, an
// advert answered after the popup had gone; and the stock labels of the bonus buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "balls/BonusManager.h"
#include "board/BoardScene.h"
#include "board/BoardServices.h"
#include "board/GameManager.h"
#include "boardview/BoardPopupsInstaller.h"
#include "boardview/BoardView.h"
#include "boardview/BonusPopup.h"
#include "data/PlayerData.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "services/NimbrelManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

// Buys bonuses and boosters through the purchase popup, on a board and away from it, and checks
// coins, stock, pause and saved data after each way of paying. The fixture installs fixed prices
// and an in-memory store that the tests can read back. Board loads a level with a given number of
// coins and waits for the intro to end; using a bonus that is out of stock then opens the popup. A
// test pays with BuyAndContinue, or calls WatchAndContinue and sends the advert's answer itself.
// The services object here counts how often the coin shop is asked for.
struct CountingServices : BoardServices {
    int coinShop = 0;
    void OpenCoinShop() override { ++coinShop; }
};

// The settings and the services are members handed over by address, so they have to stay alive as
// long as the board does; TearDown resets the engine before they are destroyed.
class BonusPurchase : public ::testing::Test {
protected:
    void SetUp() override {
        static GameSettings settings;
        if (settings.levels.empty())
            DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        ASSERT_GE(settings.levels.size(), 20u);
        // The prices and packs of the settings record's defaults.
        priced = settings;
        // Written to the fixture's own copy, so the shared static records stay as loaded. The
        // expected numbers in the tests rest on these: 100 coins buy one bonus and an advert gives
        // two.
        priced.priceCoinForBonus1 = priced.priceCoinForBonus2 = priced.priceCoinForBonus3 = 100;
        priced.priceCoinForBooster1 = priced.priceCoinForBooster2 = 100;
        priced.amountComboToBuyWithCoins = 1;
        priced.amountComboToGetWithAd = 2;
        StaticData::InstallGameSettings(&priced);
        engine::Engine::Reset();
        auto owned = std::make_unique<engine::MemoryPreferenceStore>();
        // The raw pointer is taken before ownership moves to Preferences, and is good only until
        // another store is installed.
        store = owned.get();
        engine::Preferences::Install(std::move(owned));
        engine::Screen::SetSize(540, 1170);
        engine::Random::InitState(5);
        InstallBoardPopups();
        // These hooks are static and outlive a test. One left set would call a function that
        // refers to local variables of a test that has ended.
        BonusPopup::grantLateAdvert = nullptr;
        BonusPopup::openCoinShopOffBoard = nullptr;
    }
    void TearDown() override { engine::Engine::Reset(); }

    GameManager& Board(int32_t coins) {
        PlayerData player;
        player.level = 12;
        player.coins = coins;
        SaveManager::playerData = player;
        boardview::BoardView::RegisterScene(&services);
        engine::SceneManager::LoadScene(BoardScene::kName);
        GameManager& gm = *GameManager::instance;
        // Waits for the intro but gives up after 480 frames, eight seconds of game time, so an
        // intro that never ends makes the test fail instead of hang. The check after it is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        for (int f = 0; f < 60 * 8 && gm.gameIntro; ++f)
            engine::Engine::Frame(1.0f / 60.0f);
        EXPECT_FALSE(gm.gameIntro);
        return gm;
    }
    // Parses what was written to the store, not the live player data, so a purchase that changed
    // only the memory would be noticed.
    static PlayerData Saved(engine::MemoryPreferenceStore& s) {
        PlayerData p;
        p.ReadJsonText(s.GetString(SaveManager::kPlayerDataKey, ""));
        return p;
    }

    GameSettings priced;
    CountingServices services;
    engine::MemoryPreferenceStore* store = nullptr;
};

TEST_F(BonusPurchase, CoinsOrAnAdvertBuyTheBonusAndUseItAtOnceTooFewCoinsAskTheShop) {
    struct Case {
        int bonus;
        int32_t coins;
        bool advert;
        int32_t coinsAfter;
        int32_t stockAfter;  // after the bought bonus was used
        bool bought;
    } cases[] = {
        {2, 350, false, 250, 0, true},  // 100 coins for one, used at once
        {3, 350, true, 350, 1, true},   // an advert gives two, one is used
        {1, 50, false, 50, 0, false},   // short: the coin shop is asked, the popup stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        // One services object serves all the cases, so the count has to start again for each.
        services.coinShop = 0;
        GameManager& gm = Board(c.coins);
        BonusManager& bm = *gm._BonusManager;
        // The player starts with none of this bonus, so the call opens the popup instead of
        // firing.
        if (c.bonus == 1) bm.UseTripleFireBonus();
        if (c.bonus == 2) bm.UseCleanColorBonus();
        if (c.bonus == 3) bm.UseBombBonus();
        BonusPopup* popup = BonusPopup::instance;
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->bonusId, c.bonus);
        EXPECT_TRUE(gm.gamePaused);
        if (c.advert) {
            // Watching only starts the advert; the reward comes with the answer sent on the next
            // line. No frame runs before the checks, so the grant must happen inside that call.
            popup->WatchAndContinue();
            Nimbrel::NimbrelManager::OnRewardedFinished(true);
        } else {
            EXPECT_EQ(popup->BuyAndContinue(), c.bought);
        }
        const PlayerData& p = *SaveManager::playerData;
        const int32_t stock = c.bonus == 1 ? p.bonus1 : c.bonus == 2 ? p.bonus2 : p.bonus3;
        EXPECT_EQ(p.coins, c.coinsAfter);
        EXPECT_EQ(stock, c.stockAfter);
        if (c.bought) {
            // After a purchase the instance is cleared, the pause lifted and the bonus in use at
            // once, without waiting for a closing animation.
            EXPECT_EQ(BonusPopup::instance, nullptr);
            EXPECT_FALSE(gm.gamePaused);
            EXPECT_TRUE(bm.usingBonus);
            EXPECT_EQ(services.coinShop, 0);
            const PlayerData saved = Saved(*store);
            EXPECT_EQ(saved.coins, c.coinsAfter);
        } else {
            // The popup and the pause both stay, so the player can come back from the shop and
            // buy.
            EXPECT_EQ(BonusPopup::instance, popup);
            EXPECT_TRUE(gm.gamePaused);
            EXPECT_EQ(services.coinShop, 1);
            EXPECT_FALSE(bm.usingBonus);
        }
        // Each case gets a new engine and a new store, so coins saved by one case cannot satisfy
        // the check of the next. The store pointer has to follow, as the old store is replaced.
        engine::Engine::Reset();
        auto fresh = std::make_unique<engine::MemoryPreferenceStore>();
        store = fresh.get();
        engine::Preferences::Install(std::move(fresh));
    }
}

TEST_F(BonusPurchase, AnAdvertAnsweredAfterThePopupClosedStillGrantsAndSaves) {
    GameManager& gm = Board(0);
    gm._BonusManager->UseBombBonus();
    BonusPopup* popup = BonusPopup::instance;
    ASSERT_NE(popup, nullptr);
    // The order is the point: the advert is started, the popup closes and has a second to
    // disappear, and only then does the answer come. The popup pointer must not be used after that
    // wait.
    popup->WatchAndContinue();
    popup->Close();
    for (int f = 0; f < 60; ++f)
        engine::Engine::Frame(1.0f / 60.0f);
    EXPECT_EQ(BonusPopup::instance, nullptr);
    EXPECT_FALSE(gm.gamePaused);
    Nimbrel::NimbrelManager::OnRewardedFinished(true);
    // Both granted bonuses stay in stock, where the advert case above ends with one because the
    // popup was still open to use the other.
    EXPECT_EQ(SaveManager::playerData->bonus3, 2);
    EXPECT_EQ(Saved(*store).bonus3, 2);
    EXPECT_FALSE(gm._BonusManager->usingBonus);  // nothing is fired on the board by itself
}

TEST_F(BonusPurchase, TheBoosterPopupNeverOffersAnAdvertAndShortCoinsOffTheBoardAskTheHome) {
    PlayerData player;
    player.level = 12;
    player.coins = 40;
    SaveManager::playerData = player;
    int shop = 0, redrawn = 0;
    // No board is loaded in this test, so the request for the shop has to come through this hook
    // and not through the board's services.
    BonusPopup::openCoinShopOffBoard = [&shop] { ++shop; };
    BonusPopup::boostersChanged = [&redrawn] { ++redrawn; };
    BonusPopup* popup = BonusPopup::InitializeBooster(1);
    EXPECT_FALSE(popup->rewardedBtn->gameObject()->activeSelf());
    EXPECT_FALSE(popup->BuyAndContinue());
    EXPECT_EQ(shop, 1);
    EXPECT_EQ(BonusPopup::instance, popup);
    // Changed directly while the popup is open: the second try must look at the current coins, not
    // at those it opened with. It pays 100 of the 150 and leaves 50.
    SaveManager::playerData->coins = 150;
    EXPECT_TRUE(popup->BuyAndContinue());
    EXPECT_EQ(SaveManager::playerData->booster1, 1);
    EXPECT_EQ(SaveManager::playerData->coins, 50);
    // Counted over both tries, so the refused purchase must not have asked for a redraw.
    EXPECT_EQ(redrawn, 1);
    // SetUp does not clear this hook, and it refers to a local counter that ends with this test.
    BonusPopup::boostersChanged = nullptr;
}

TEST(BonusPurchaseTexts, StockLabelsAndTheBoosterEventName) {
    using L = BonusManager::StockLabel;
    // Zero and below show the plus sign alone, and counts above 99 are cut to 99 with a plus. The
    // second value falls as the text grows: 20 for one digit, 16 for two, 12 for the capped form.
    EXPECT_EQ(BonusManager::StockLabelFor(-3), (L{"<b>+</b>", 20}));
    EXPECT_EQ(BonusManager::StockLabelFor(0), (L{"<b>+</b>", 20}));
    EXPECT_EQ(BonusManager::StockLabelFor(9), (L{"9", 20}));
    EXPECT_EQ(BonusManager::StockLabelFor(10), (L{"10", 16}));
    EXPECT_EQ(BonusManager::StockLabelFor(99), (L{"99", 16}));
    EXPECT_EQ(BonusManager::StockLabelFor(100), (L{"99<b>+</b>", 12}));
    EXPECT_EQ(BonusPopup::BoosterEventName(5, 1), "level_booster_purchased:00:5:booster1");
    EXPECT_EQ(BonusPopup::BoosterEventName(150, 2), "level_booster_purchased:01:150:booster2");
    EXPECT_EQ(BonusPopup::BoosterEventName(10000, 1), "");
}

TEST_F(BonusPurchase, TheShortCardWithoutAnAdvertKeepsEveryPieceOnTheCardApart) {
    PlayerData player;
    player.level = 12;
    player.coins = 500;
    SaveManager::playerData = player;
    BonusPopup* popup = BonusPopup::InitializeBooster(2);
    engine::RectTransform* card = popup->popupRect;
    // Positions are measured from the card's centre, so the card reaches half its size in each
    // direction: a height of 380 gives limits of -190 and 190.
    const float halfW = card->sizeDelta.x / 2, halfH = card->sizeDelta.y / 2;
    EXPECT_FLOAT_EQ(card->sizeDelta.y, 380);
    struct Box {
        const char* name;
        float l, r, b, t;
    };
    std::vector<Box> boxes;
    for (const char* name : {"Title", "CoinPlate", "Item", "Buy"}) {
        auto* rt = static_cast<engine::RectTransform*>(card->Find(name));
        ASSERT_NE(rt, nullptr) << name;
        const engine::Vector2 p = rt->anchoredPosition, s = rt->sizeDelta;
        // Treats the anchored position as the middle of the piece: one at y = 100 with a height of
        // 60 covers 70 to 130.
        const Box box{name, p.x - s.x / 2, p.x + s.x / 2, p.y - s.y / 2, p.y + s.y / 2};
        EXPECT_GE(box.l, -halfW) << name;
        EXPECT_LE(box.r, halfW) << name;
        EXPECT_GE(box.b, -halfH) << name;
        EXPECT_LE(box.t, halfH) << name;
        boxes.push_back(box);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            // Two pieces overlap only if they cross on both axes by more than half a unit, so
            // pieces that merely touch, one ending at 100 where the next begins, count as apart.
            const bool overlap =
                a.l < b.r - 0.5f && b.l < a.r - 0.5f && a.b < b.t - 0.5f && b.b < a.t - 0.5f;
            EXPECT_FALSE(overlap) << a.name << " over " << b.name;
        }
    // The close button sits on the card's corner: its centre on the card.
    auto* close = static_cast<engine::RectTransform*>(card->Find("Close"));
    ASSERT_NE(close, nullptr);
    // Only the centre has to be on the card, since the button may stick out over the corner; that
    // is why it is left out of the boxes above.
    EXPECT_LE(std::abs(close->anchoredPosition.x), halfW);
    EXPECT_LE(std::abs(close->anchoredPosition.y), halfH);
}

}  // namespace
}  // namespace pellix
