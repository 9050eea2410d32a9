/*
 * Builds and runs the small shop card that sells one kind of bonus or booster. An Initialize
 * method makes the card through Make, stores which item is for sale, and fills in its caption,
 * price and coin count before the opening animation. From there the buttons lead to
 * BuyAndContinue, WatchAndContinue or Close. The first two put the items in the player record
 * before SuccessPayOrWatch resumes the board and applies them, and Remove ends the card's life. A
 * non-zero bonusId means a bonus is on sale and zero means a booster, and the closed flag stops a
 * card that is fading out from acting again.
 */
#include "boardview/BonusPopup.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "balls/BonusManager.h"
#include "board/BoardSounds.h"
#include "board/GameManager.h"
#include "boardview/LoseManager.h"
#include "data/SaveManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "services/NimbrelManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Vector2;

namespace {

constexpr float kPopInSeconds = 0.5f;
// Layout, canvas units. Without the advert the card shrinks to kPanelShortH and the coin
// button takes the advert button's place.
constexpr float kPanelW = 430, kPanelH = 500, kPanelShortH = 380;
// Positions are measured from the card's centre with y upwards, so the full card's top edge is at
// 250 and the title sits 60 below it.
constexpr float kTitleY = 190, kCoinsY = 125, kItemY = 30, kItemSize = 120;
constexpr float kBuyY = -80, kWatchY = -165, kBtnW = 300, kBtnH = 76;
// The short card keeps the top row (title, coins, close) at the same distance from its edge.
constexpr float kShortShift = (kPanelH - kPanelShortH) / 2;
// With the advert gone the buy button ends at -105 - 38 = -143, which is 47 above the short card's
// edge at -190. The advert button keeps the same 47 on the full card: -203 against -250.
constexpr float kShortBuyY = -105, kShortItemY = -10, kShortItemSize = 90;

// Falls back to default-constructed settings while none are loaded, so callers can use the result
// without a null check.
const GameSettings& Settings() {
    static const GameSettings defaults;
    return StaticData::gameSettings != nullptr ? *StaticData::gameSettings : defaults;
}

const char* BonusCurrency(int id) {
    return id == 1 ? "BonusA" : id == 2 ? "BonusB" : "BonusC";
}

// Returns a reference into the record, so a change through it changes the stock itself. Ids other
// than 1 and 2 land on the third bonus, the same fallback as BonusCurrency, which keeps stock and
// reports in step.
int32_t& BonusStock(PlayerData& p, int id) {
    return id == 1 ? p.bonus1 : id == 2 ? p.bonus2 : p.bonus3;
}

// Counts never wrap: a huge pack stops at the top of the range.
void AddSaturating(int32_t& have, int64_t add) {
    // The sum is made in 64 bits so it can't overflow before the clamp: 2147483647 + 5 gives
    // 2147483652, which is stored as 2147483647. A sum below zero is stored as 0.
    const int64_t sum = static_cast<int64_t>(have) + add;
    have = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

// False when there is no player record to add to, otherwise the result of the save.
bool GrantDirect(int id, int amount) {
    if (!SaveManager::playerData) return false;
    AddSaturating(BonusStock(*SaveManager::playerData, id), amount);
    return SaveManager::SavePlayerData();
}

}  // namespace

std::string BonusPopup::BuyText(int amount) {
    return ui::LocWith("buyX", "{X}", "x" + std::to_string(amount));
}

std::string BonusPopup::WatchText(int amount) {
    return ui::LocWith("getForFree", "{X}", "x" + std::to_string(amount));
}

// The level is grouped by hundreds and the group is padded to two digits. Level 1234 with booster
// 1 gives "level_booster_purchased:12:1234:booster1", and level 250 has group "02". An empty
// result tells the caller to send nothing.
std::string BonusPopup::BoosterEventName(int32_t level, int id) {
    const int32_t range = level / 100;
    if (range >= 100 || range < 0) return {};
    char r[8];
    std::snprintf(r, sizeof r, "%02d", static_cast<int>(range));
    return std::string("level_booster_purchased:") + r + ":" + std::to_string(level) + ":booster" +
           std::to_string(id);
}

// Only one popup is current at a time, so an earlier one is destroyed first. The new one has both
// ids at 0 and no price, so the Initialize methods must fill those in before a button can be used.
BonusPopup* BonusPopup::Make() {
    if (instance != nullptr) engine::Destroy(instance->gameObject());
    ui::Popup f = ui::MakePopup({.name = "BonusPopup", .size = {kPanelW, kPanelH}});
    auto* m = f.root->AddComponent<BonusPopup>();
    instance = m;
    m->popupRect = f.panel;
    m->animator = f.animator;
    engine::Transform* r = f.panel;
    // Clear of the close button in the corner, on one line in English.
    m->titleTxt = ui::MakeLabel("Title", r, 33, {0, kTitleY}, {kPanelW - 110, 60});
    m->titleTxt->SetGradient(ui::TitleTop(), ui::TitleBottom());
    engine::Image* plate = engine::CreateImage("CoinPlate", r, nullptr, {100, kCoinsY}, {170, 52},
                                               Color(0.42f, 0.22f, 0.12f, 0.9f));
    ui::MakeIcon("Coin", plate->transform(), "Icons/Coin", {-58, 0}, {48, 48});
    m->topCoinsTxt = ui::MakeLabel("Coins", plate->transform(), 32, {22, 0}, {110, 52},
                                   Color(1.0f, 0.93f, 0.6f));
    m->bonusImg = ui::MakeIcon("Item", r, "Items/Bonus1", {0, kItemY}, {kItemSize, kItemSize});

    m->currencyBtn = ui::MakeButton("Buy", r, "Buttons/Green", "", {0, kBuyY}, {kBtnW, kBtnH}, 32);
    ui::MakeIcon("PriceCoin", m->currencyBtn->transform(), "Icons/Coin", {-30, -20}, {32, 32});
    m->priceTxt = ui::MakeLabel("Price", m->currencyBtn->transform(), 28, {22, -20}, {100, 34},
                                Color(1.0f, 0.96f, 0.7f));
    // Raises the caption to leave room for the coin and price, which sit at -20 in the same
    // button.
    if (auto* cap = m->currencyBtn->transform()->Find("Caption")) {
        static_cast<engine::RectTransform*>(cap)->anchoredPosition = {0, 14};
    }
    m->currencyBtn->onClick = [m] { m->BuyAndContinue(); };
    m->rewardedBtn =
        ui::MakeButton("Watch", r, "Buttons/Blue", "", {0, kWatchY}, {kBtnW, kBtnH}, 30);
    m->rewardedBtn->onClick = [m] { m->WatchAndContinue(); };
    engine::Button* close = ui::MakeButton("Close", r, "Buttons/Close", "",
                                           {kPanelW / 2 - 30, kPanelH / 2 - 30}, {64, 64});
    close->onClick = [m] { m->Close(); };
    return m;
}

// The pause set here lasts until Close or SuccessPayOrWatch lifts it.
BonusPopup* BonusPopup::InitializeBonus(int id, GameManager* board) {
    BonusPopup* m = Make();
    // Out-of-range ids become 3. The id must not stay 0, because the other methods would then take
    // this for a booster sale.
    m->bonusId = id < 1 || id > 3 ? 3 : id;
    m->gm = board;
    if (board != nullptr) board->gamePaused = true;
    const GameSettings& gs = Settings();
    m->titleTxt->SetText(ui::Loc("refillBonus"));
    m->bonusImg->sprite = ui::Sprite(("Items/Bonus" + std::to_string(m->bonusId)).c_str());
    if (auto* cap = m->currencyBtn->GetComponentInChildren<engine::ShadowText>()) {
        cap->SetText(BuyText(gs.amountComboToBuyWithCoins));
    }
    if (Nimbrel::NimbrelManager::RewardedAvailable()) {
        if (auto* cap = m->rewardedBtn->GetComponentInChildren<engine::ShadowText>()) {
            cap->SetText(WatchText(gs.amountComboToGetWithAd));
        }
    } else {
        // No bump is needed, as the card has not opened yet and Open animates it below.
        m->HideAdvert(false);
    }
    m->SetCoinContainer();
    m->price = m->bonusId == 1   ? gs.priceCoinForBonus1
               : m->bonusId == 2 ? gs.priceCoinForBonus2
                                 : gs.priceCoinForBonus3;
    m->priceTxt->SetText(std::to_string(m->price));
    m->animator->Open(kPopInSeconds);
    return m;
}

// Leaves the board's pause flag alone, and Close does the same when bonusId is 0.
BonusPopup* BonusPopup::InitializeBooster(int id, GameManager* board) {
    BonusPopup* m = Make();
    m->boosterId = id == 1 ? 1 : 2;
    m->gm = board;
    const GameSettings& gs = Settings();
    m->titleTxt->SetText(ui::Loc("refillBooster"));
    m->bonusImg->sprite = ui::Sprite(m->boosterId == 1 ? "Boosters/Tnt" : "Boosters/Paint");
    if (auto* cap = m->currencyBtn->GetComponentInChildren<engine::ShadowText>()) {
        cap->SetText(BuyText(gs.amountComboToBuyWithCoins));
    }
    m->HideAdvert(false);
    m->SetCoinContainer();
    m->price = m->boosterId == 1 ? gs.priceCoinForBooster1 : gs.priceCoinForBooster2;
    m->priceTxt->SetText(std::to_string(m->price));
    m->animator->Open(kPopInSeconds);
    return m;
}

// Switches to the short layout. Positions come from the constants and not from the current ones,
// so a second call changes nothing more. With `repop` the card also bumps, for when it is already
// on screen.
void BonusPopup::HideAdvert(bool repop) {
    advertShown = false;
    if (rewardedBtn != nullptr) rewardedBtn->gameObject()->SetActive(false);
    if (currencyBtn != nullptr) {
        currencyBtn->GetComponent<engine::RectTransform>()->anchoredPosition = {0, kShortBuyY};
    }
    if (popupRect != nullptr) {
        popupRect->sizeDelta = {popupRect->sizeDelta.x, kPanelShortH};
        // The names are told apart by letters: 'T' is the title, a second letter 'o' the coin
        // plate, and the rest is the close button. Each moves down by 60, half the lost height, so
        // the title goes from 190 to 130 and stays 60 below the top edge.
        for (const char* top : {"Title", "CoinPlate", "Close"}) {
            if (auto* t = static_cast<engine::RectTransform*>(popupRect->Find(top))) {
                t->anchoredPosition = {t->anchoredPosition.x, (top[0] == 'T'   ? kTitleY
                                                               : top[1] == 'o' ? kCoinsY
                                                                               : kPanelH / 2 - 30) -
                                                                  kShortShift};
            }
        }
    }
    if (bonusImg != nullptr) {
        auto* item = static_cast<engine::RectTransform*>(bonusImg->transform());
        item->anchoredPosition = {0, kShortItemY};
        item->sizeDelta = {kShortItemSize, kShortItemSize};
    }
    if (repop && animator != nullptr) animator->Bump(kPopInSeconds);
}

void BonusPopup::SetCoinContainer() {
    if (topCoinsTxt == nullptr) return;
    topCoinsTxt->SetText(
        std::to_string(SaveManager::playerData ? SaveManager::playerData->coins : 0));
}

// Coins equal to the price are enough. Spending, stock and save all come before SuccessPayOrWatch,
// so the items are in the record when the board uses them.
bool BonusPopup::BuyAndContinue() {
    if (closed || !SaveManager::playerData) return false;
    PlayerData& p = *SaveManager::playerData;
    if (p.coins < price) {
        // The popup stays: after a purchase in the shop the player can buy here.
        coinShopRequests += 1;
        if (gm != nullptr || GameManager::instance != nullptr) {
            GameManager::Services().OpenCoinShop();
        } else if (openCoinShopOffBoard) {
            openCoinShopOffBoard();
        }
        return false;
    }
    PlayBoardSound(AudioManager::Sounds::UI_Purchase, 0.7f);
    SaveManager::SpendCoins(price);
    const GameSettings& gs = Settings();
    const int amount = gs.amountComboToBuyWithCoins;
    std::string item;
    if (bonusId != 0) {
        AddSaturating(BonusStock(p, bonusId), amount);
        Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(BonusCurrency(bonusId), amount,
                                                             "Board", "Buy");
        item = "Bonus" + std::to_string(bonusId);
    } else {
        AddSaturating(boosterId == 1 ? p.booster1 : p.booster2, amount);
        Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(
            boosterId == 1 ? "BoosterA" : "BoosterB", amount, "Board", "Buy");
        item = "Booster" + std::to_string(boosterId);
    }
    SaveManager::SavePlayerData();
    // Copied because SuccessPayOrWatch removes the popup, and its members should not be read after
    // that.
    const int spent = price;
    const int booster = boosterId;
    SuccessPayOrWatch();
    if (booster != 0) {
        const std::string name = BoosterEventName(p.level, booster);
        if (!name.empty()) Nimbrel::NimbrelManager::GameAnalyticsDesign(name, 1);
    }
    // Spent coins are reported as a negative amount, so a price of 50 is sent as -50.
    Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency("Coin", -spent, "Bonus", item);
    return true;
}

void BonusPopup::WatchAndContinue() {
    if (closed || bonusId == 0) return;
    const int id = bonusId;
    const int amount = Settings().amountComboToGetWithAd;
    // The answer can come after the popup is destroyed, so the callback holds a weak reference and
    // its own copies of the id and amount.
    engine::WeakRef<BonusPopup> self(this);
    Nimbrel::NimbrelManager::PlayRewarded([self, id, amount](bool completed) {
        BonusPopup* popup = self.get();
        // A popup that is still playing its closing animation exists but counts as gone, so it is
        // not used a second time.
        const bool open = popup != nullptr && !popup->closed;
        if (completed) {
            // The advert was watched: the items are the player's whether or not the popup is
            // still there to use them.
            if (open) {
                GrantDirect(id, amount);
            } else if (grantLateAdvert) {
                grantLateAdvert(id, amount);
            } else {
                GrantDirect(id, amount);
            }
            Nimbrel::NimbrelManager::GameAnalyticsUpdateCurrency(BonusCurrency(id), amount, "Board",
                                                                 "Watch");
            if (open) popup->SuccessPayOrWatch();
            return;
        }
        // An advert that was not completed grants nothing. The button stays for another try unless
        // no advert is available any more.
        if (open && !Nimbrel::NimbrelManager::RewardedAvailable()) popup->HideAdvert(true);
    });
}

void BonusPopup::SuccessPayOrWatch() {
    if (closed) return;
    GameManager* board = gm;
    const int bonus = bonusId;
    if (board != nullptr) {
        // The board is resumed before the bonus is started on it.
        board->gamePaused = false;
        if (BonusManager* bm = board->_BonusManager; bm != nullptr && bonus != 0) {
            if (bonus == 1) bm->UseTripleFireBonus();
            if (bonus == 2) bm->UseCleanColorBonus();
            if (bonus == 3) bm->UseBombBonus();
        }
    }
    // An open lose popup redraws its own boosters. The callback is used only when there is neither
    // a lose popup nor a board.
    if (LoseManager::instance != nullptr) {
        LoseManager::instance->SetBoosters();
    } else if (board == nullptr && boostersChanged) {
        boostersChanged();
    }
    Remove();
}

void BonusPopup::Close() {
    if (closed) return;
    if (gm != nullptr && bonusId != 0) gm->gamePaused = false;
    Remove();
}

// Marks the popup closed and gives up `instance` at once, while the object lives on until the
// closing animation ends. A new popup made in that time is therefore registered normally. The
// animation's callback captures the root object rather than this component.
void BonusPopup::Remove() {
    closed = true;
    if (instance == this) instance = nullptr;
    engine::GameObject* root = gameObject();
    if (animator != nullptr) {
        animator->Close(1.0f / 3.0f, [root] { engine::Destroy(root); });
    } else {
        engine::Destroy(root);
    }
}

void BonusPopup::OnDestroy() {
    // A newer popup may already be registered when an old one is destroyed, so only its own entry
    // is cleared.
    if (instance == this) instance = nullptr;
}

void OnBonusBtnPressed(GameManager& gm) {
    // Once InitializeBonus has paused the board, further presses no longer set the flag.
    if (gm.gameWon || gm.gameIntro || gm.gameLost || gm.gamePaused) return;
    gm.uiBtnPressed = true;
}

}  // namespace pellix
