#pragma once
// The shop on screen: the scrolling list of offers (ShopContainer) with its regular and large
// blocks, the shop tab of the home screen (ShopMenu), the shop as a popup over a level or the
// life popup (ShopPopupCanvas), the timed offer popup (ImpulsiveOffer) and the failed-purchase
// popup (FailedPurchase). What a buy does and which offers show is ShopManager's; these only
// present it and hand the taps over.
//
//   ShopPopupCanvas::Open();                       // coins short on the board or the life popup
//   ShopMenu* tab = ShopMenu::Build(menu, screen); // the shop tab, built once
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/ui/Curve.h"
#include "shop/IAP.h"
#include "ui/ScrollList.h"

namespace pellix::engine {
class Button;
class GameObject;
class Image;
class PopupAnimator;
class RectTransform;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class MenuManager;

// Canvas orders of the shop's popups: over the life popup (the shop opens from it) and the
// board's popups; the failed-purchase popup over the shop.
constexpr int kShopPopupOrder = 520;
constexpr int kShopMessageOrder = 540;

// The picture of an item kind of an offer (hearts, bonuses A-C, boosters 1-2).
const char* OfferItemSprite(OfferItemKind kind);
// "24 h" for unlimited lives (with the hours term), "x3" otherwise.
std::string OfferItemText(const OfferItem& item, const std::string& hoursTerm);

// One offer row: the coin box with the amount (or the first item of an offer without coins),
// the ribbon and the buy button with the store's price.
class IAPBlock : public engine::Behaviour {
public:
    static constexpr float kHeight = 150;

    engine::RectTransform* blockRect = nullptr;
    engine::Image* coinContainer = nullptr;
    engine::Image* coinImg = nullptr;
    engine::ShadowText* coinTexts = nullptr;
    engine::GameObject* tagGO = nullptr;
    engine::ShadowText* tagTxt = nullptr;
    engine::ShadowText* priceTxt = nullptr;  // text and shadow
    engine::Button* buyButton = nullptr;
    engine::Image* btnImg = nullptr;
    engine::Image* bgImg = nullptr;
    IAP iap;
    std::string hLoc = "h";
    std::string freeLoc = "free";

    // A regular block of `width` under `parent`, its top at y.
    static IAPBlock* Create(engine::Transform* parent, float width, float y);
    // Shows `offer` (the basic settings; a regular block also fills its coin place).
    virtual void SetIAP(const IAP& offer);
    // The buy button: the free claim or the paid purchase.
    void Buy();

protected:
    void ApplyBasics(const IAP& offer);
    void BuildRow(engine::RectTransform* row, float width, float rowY);
};

// A large offer: title, cover picture with a turning shine, content slots.
class LargeIAPBlock : public IAPBlock {
public:
    static constexpr float kHeight = 420;

    std::vector<engine::Image*> bonusContainerImgs;
    std::vector<engine::Image*> bonusIconImgs;
    std::vector<engine::ShadowText*> bonusTxts;
    engine::ShadowText* packTitle = nullptr;
    engine::Image* coverImg = nullptr;
    engine::RectTransform* shineRect = nullptr;
    std::string largePackTitleText;  // as last shown

    static LargeIAPBlock* Create(engine::Transform* parent, float width, float y, int slots);
    void SetIAP(const IAP& offer) override;
    // Fills the slots in the fixed kind order; the slots left over go. The number used.
    size_t FillSlots(const IAP& offer);

protected:
    void BuildLarge(engine::RectTransform* root, float width, int slots);
};

// The scrolling list of offers, built under a hosting screen.
class ShopContainer : public engine::Behaviour {
public:
    static inline ShopContainer* instance = nullptr;  // the last one made

    ui::ScrollList list;
    engine::RectTransform* scrollContentRect = nullptr;
    float _Y = -30;
    std::vector<engine::RectTransform*> shinesRect;
    int shineCount = 0;
    bool shining = false;
    float shineAngle = 0;
    engine::WeakRef<engine::GameObject> parentCanvas;
    engine::GameObject* offlineMsg = nullptr;
    std::vector<IAPBlock*> blocks;
    std::string hLoc = "h";
    std::string freeLoc = "free";
    bool waitingForStore = false;

    // A list filling `area` (stretched over it), showing the offline message until built.
    static ShopContainer* Create(engine::RectTransform* area);
    void BuildShop(engine::GameObject* host);
    void RebuildShop();
    void Show();
    // Every list alive (after a purchase or a free claim they all rebuild).
    static void RebuildAll();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine WaitForStore();
    float BlockWidth() const;
    float builtWidth_ = -1;
    static std::vector<ShopContainer*>& Live();
};

// The home screen's shop tab.
class ShopMenu : public engine::Behaviour {
public:
    static inline ShopMenu* instance = nullptr;

    engine::RectTransform* screen = nullptr;  // the tab's screen
    engine::RectTransform* listArea = nullptr;
    ShopContainer* shopContainer = nullptr;
    MenuManager* menu = nullptr;

    // Makes the tab's contents under `screen` (the navigation bar's shop screen), shown.
    static ShopMenu* Build(MenuManager* menu, engine::RectTransform* screen);
    void Show();
    void Hide();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// The shop as a popup.
class ShopPopupCanvas : public engine::Behaviour {
public:
    static inline ShopPopupCanvas* instance = nullptr;

    engine::RectTransform* listArea = nullptr;
    ShopContainer* shopContainer = nullptr;
    engine::Image* bgImg = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* animator = nullptr;
    bool closing = false;

    // Opens the shop popup (or returns the one already open).
    static ShopPopupCanvas* Open();
    void Close();
    void OnDestroy() override;
};

// "Purchase failed", closed by its button.
class FailedPurchase : public engine::Behaviour {
public:
    static inline FailedPurchase* instance = nullptr;
    engine::Image* bgImg = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* animator = nullptr;
    engine::Button* okButton = nullptr;
    bool closing = false;

    static FailedPurchase* Open();
    void Close();
    void OnDestroy() override;
};

// A timed offer in a popup: the large block's contents with a title, two shines and the price.
class ImpulsiveOffer : public LargeIAPBlock {
public:
    static inline ImpulsiveOffer* instance = nullptr;

    engine::RectTransform* popupContainer = nullptr;
    engine::Image* canvasBg = nullptr;
    engine::RectTransform* shineAnimalsRect = nullptr;
    engine::ShadowText* title = nullptr;
    engine::PopupAnimator* animator = nullptr;
    engine::Button* closeButton = nullptr;
    float angle = 0;
    bool closing = false;

    // Opens the popup for `offer` (replacing one already open).
    static ImpulsiveOffer* Show(const IAP& offer);
    void Close();
    void Update() override;
    void OnDestroy() override;
};

}  // namespace pellix
