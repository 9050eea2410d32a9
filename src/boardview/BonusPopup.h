#pragma once
// The purchase popup for an in-level bonus or a pre-level booster the player has none of: a small
// pack for coins, or (bonuses only) a larger pack for a rewarded advert. On the board the bonus
// bought is used at once; from the lose popup or the pre-level popup the boosters shown there
// are redrawn.
//
//   BonusPopup::InitializeBonus(2, &gm);      // the board's bonus button with none in stock
//   BonusPopup::InitializeBooster(1);         // the lose popup, the pre-level popup
//
// An advert is answered later, sometimes after the popup has gone (the board ended, the player
// left): the items are granted and saved all the same, through `grantLateAdvert`.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Button;
class Image;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class GameManager;

class BonusPopup : public engine::Behaviour {
public:
    static inline BonusPopup* instance = nullptr;

    // Too few coins with no board to ask (the pre-level popup on the home screen): the home
    // screen's way to the coin shop. Empty: nothing opens (the popup stays).
    static inline std::function<void()> openCoinShopOffBoard;
    // After boosters were bought off the board: the pre-level popup redraws its slots.
    static inline std::function<void()> boostersChanged;
    // An advert watched to the end after its popup had gone: grants `amount` of bonus `bonusId`
    // and saves. Empty: added to the player record and saved directly.
    static inline std::function<bool(int bonusId, int amount)> grantLateAdvert;

    // The board's bonus `bonusId` (1 fireball, 2 multicolour, 3 bomb); pauses `gm`.
    static BonusPopup* InitializeBonus(int bonusId, GameManager* gm);
    // Booster `boosterId` (1 TNT, 2 paint); never offers an advert. `gm`: the lost board whose
    // lose popup asked, or null on the home screen.
    static BonusPopup* InitializeBooster(int boosterId, GameManager* gm = nullptr);

    // The coin button: false when coins were short (the coin shop was asked; the popup stays).
    bool BuyAndContinue();
    // The advert button (bonuses only).
    void WatchAndContinue();
    void Close();
    // The player got the items: use the bonus on the board, redraw the boosters, close.
    void SuccessPayOrWatch();
    void SetCoinContainer();

    // The coin-button caption ("Buy x1") and the advert caption ("Get x2 for free").
    static std::string BuyText(int amount);
    static std::string WatchText(int amount);
    // The design event name of a booster bought at `level`; empty from range 100 on.
    static std::string BoosterEventName(int32_t level, int boosterId);

    int bonusId = 0;    // 1..3 when selling a bonus, else 0
    int boosterId = 0;  // 1..2 when selling a booster, else 0
    int price = 0;
    GameManager* gm = nullptr;
    bool advertShown = false;
    bool closed = false;
    int coinShopRequests = 0;

    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* animator = nullptr;
    engine::ShadowText* titleTxt = nullptr;
    engine::ShadowText* topCoinsTxt = nullptr;
    engine::ShadowText* priceTxt = nullptr;
    engine::Image* bonusImg = nullptr;
    engine::Button* currencyBtn = nullptr;
    engine::Button* rewardedBtn = nullptr;

    void OnDestroy() override;

private:
    static BonusPopup* Make();
    void HideAdvert(bool repop);
    void Remove();
};

// The finger went down on a board button: the board ignores that touch for aiming, unless the
// level is won, in its intro, lost or paused.
void OnBonusBtnPressed(GameManager& gm);

}  // namespace pellix
