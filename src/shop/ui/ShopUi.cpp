/*
 * Turns the shop's events into what the player sees: reward popups, failure messages and
 * timed-offer widgets. ShopUi listens to ShopManager from construction to destruction, and hands
 * the menu lambdas that lead back to the shop and to this object. A completed purchase and a
 * claimed free offer share one path, which refreshes the shop and the coin labels before the
 * reward popup opens. The second half is the purchase sheet, a single popup that owns the store's
 * callback, answers it at most once, and answers Cancel if destroyed unanswered.
 */
#include "shop/ui/ShopUi.h"

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "menu/MenuManager.h"
#include "menu/WidgetManager.h"
#include "rewards/RewardCanvas.h"
#include "settings/AudioManager.h"
#include "shop/ui/ShopScreens.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;

namespace {
// Seconds for the sheet's pop-in, and for its pop-out in Answer as well.
constexpr float kSheetOpen = 0.25f;

void Play(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}
}  // namespace

// Coins come first, and only when the offer has some; the content items follow in the offer's own
// order. A kind without a case below adds nothing to the list.
RewardList OfferRewards(const IAP& offer) {
    RewardList items;
    if (offer.coinAmount > 0) items.push_back({RewardKind::Coins, offer.coinAmount, {}});
    for (const OfferItem& item : offer.ContentItems()) {
        switch (item.kind) {
            case OfferItemKind::UnlimitedLives:
                // Scaled by 60 to the minutes the reward popup shows: an amount of 2 becomes 120.
                items.push_back({RewardKind::InfiniteLife, item.amount * 60, {}});
                break;
            case OfferItemKind::Bonus1:
                items.push_back({RewardKind::Bonus1, item.amount, {}});
                break;
            case OfferItemKind::Bonus2:
                items.push_back({RewardKind::Bonus2, item.amount, {}});
                break;
            case OfferItemKind::Bonus3:
                items.push_back({RewardKind::Bonus3, item.amount, {}});
                break;
            case OfferItemKind::Booster1:
                items.push_back({RewardKind::Booster1, item.amount, {}});
                break;
            case OfferItemKind::Booster2:
                items.push_back({RewardKind::Booster2, item.amount, {}});
                break;
        }
    }
    return items;
}

// The destructor goes back to shop_ to unregister, so the shop must outlive this object.
ShopUi::ShopUi(ShopManager& shop) : shop_(shop) {
    shop_.AddListener(this);
}

ShopUi::~ShopUi() {
    shop_.RemoveListener(this);
}

void ShopUi::InstallMenuServices() {
    MenuServices& s = MenuManager::services;
    ShopManager* shop = &shop_;
    // The services keep bare pointers to the shop and to this object, so both must outlive the
    // last call through them. A store still initializing already counts as started.
    s.storeStarted = [shop] { return shop->initializing || shop->IsInitialized(); };
    s.initializePurchasing = [shop] { shop->InitializePurchasing(); };
    s.showImpulsiveOffer = [this](MenuManager&) { return ShowImpulsiveOffer(); };
    s.buildShop = [](MenuManager& m, engine::RectTransform* screen) {
        ShopMenu::Build(&m, screen);
    };
}

engine::GameObject* ShopUi::ShowImpulsiveOffer() {
    const IAP* offer = shop_.ShowImpulsiveOffer();
    if (offer == nullptr) return nullptr;
    return ImpulsiveOffer::Show(*offer)->gameObject();
}

void ShopUi::OpenCoinShop() {
    ShopPopupCanvas::Open();
}

void ShopUi::OnStoreReady() {
    // The store came up while the home screen shows: the day's timed offer joins its queue.
    if (MenuManager::instance != nullptr && !shop_.showedImpulsivePopupInSession)
        MenuManager::instance->AddPopupToQueue(MenuPopup(MenuPopupType::ImpulsiveOffer));
}

void ShopUi::ShowGranted(const IAP& offer) {
    ShopContainer::RebuildAll();
    if (MenuManager::instance != nullptr && SaveManager::playerData)
        MenuManager::instance->SetCoinLabels(SaveManager::playerData->coins);
    // The callback reads the balance afresh instead of capturing it, so the labels get the coins
    // held at the moment it runs, not those held when the popup opened.
    RewardCanvas* popup =
        RewardCanvas::Show(OfferRewards(offer), {}, [](const RewardList&, RewardKinds) {
            if (MenuManager::instance != nullptr && SaveManager::playerData)
                MenuManager::instance->SetCoinLabels(SaveManager::playerData->coins);
        });
    ++rewardPopupsShown;
    // Over the shop's own popups and the life popup they may have opened from.
    if (popup != nullptr) {
        if (auto* canvas = popup->gameObject()->GetComponent<engine::Canvas>())
            canvas->sortingOrder = kShopMessageOrder + 10;
    }
}

void ShopUi::OnPurchased(const IAP& offer) {
    if (ShopPopupCanvas::instance != nullptr) ShopPopupCanvas::instance->Close();
    // Compared by product id, so a popup that shows a different timed offer stays open.
    if (ImpulsiveOffer::instance != nullptr &&
        ImpulsiveOffer::instance->iap.googlePlayID == offer.googlePlayID)
        ImpulsiveOffer::instance->Close();
    if (WidgetManager::instance != nullptr)
        WidgetManager::instance->RemoveImpulsiveOffer(offer.googlePlayID);
    ShowGranted(offer);
}

void ShopUi::OnPurchaseFailed(const std::string&, PurchaseFailureReason reason) {
    // The player said no: nothing to tell.
    if (reason == PurchaseFailureReason::UserCancelled) return;
    FailedPurchase::Open();
}

void ShopUi::OnFreeOfferClaimed(const IAP& offer) {
    ShowGranted(offer);
}

void ShopUi::OnImpulsiveWidget(const IAP& offer, int32_t secondsLeft) {
    WidgetManager* widgets = WidgetManager::instance;
    if (widgets == nullptr) return;
    // One widget per offer: if the same id is already listed, it stays as it is, with the end time
    // it was given first.
    for (const Widget* w : widgets->Widgets)
        if (w != nullptr && w->type == Widget::Type::ImpulsiveOffer && w->key == offer.googlePlayID)
            return;
    // The remaining time becomes an absolute UTC second: 90 seconds left at 1000 gives an end of
    // 1090.
    const int64_t end = engine::Clock::Current().UtcNowSeconds() + secondsLeft;
    const std::string icon = offer.largePackImg.empty() ? "Icons/CoinsBig" : offer.largePackImg;
    // The widget's action may run long after this call, so it captures the id by value and looks
    // the offer up again, rather than holding on to the offer reference. If the settings no longer
    // list that id, it returns null and opens nothing.
    const std::string id = offer.googlePlayID;
    widgets->AddWidgetUntil(Widget::Type::ImpulsiveOffer, id, end, icon.c_str(),
                            [this, id]() -> engine::GameObject* {
                                const IAP* o = shop_.shopSettings.Find(id);
                                if (o == nullptr) return nullptr;
                                return ImpulsiveOffer::Show(*o)->gameObject();
                            });
}

// --- The purchase sheet ---

void KitPurchaseSheet::Ask(const StoreProduct& product, std::function<void(SheetDecision)> answer) {
    PurchaseSheetPopup::Open(product, std::move(answer));
}

PurchaseSheetPopup* PurchaseSheetPopup::Open(const StoreProduct& product,
                                             std::function<void(SheetDecision)> answer) {
    // The store opens one sheet at a time; an old one left over is answered first.
    if (instance != nullptr) {
        // Answering first tells the earlier caller Cancel; if that sheet was already answered and
        // is still popping out, the call does nothing. The immediate destroy then cuts the
        // animation short and runs OnDestroy, which clears instance before the new sheet takes it.
        instance->Answer(SheetDecision::Cancel);
        engine::DestroyImmediate(instance->gameObject());
    }
    ui::Popup p =
        ui::MakePopup({.name = "PurchaseSheet", .size = {420, 420}, .sortingOrder = kSortingOrder});
    auto* s = p.root->AddComponent<PurchaseSheetPopup>();
    instance = s;
    s->productId = product.id;
    // From here the sheet owns the callback; an empty answer_ means it has been answered.
    s->answer_ = std::move(answer);
    s->animator = p.animator;
    engine::ShadowText* title = ui::MakeLabel("Title", p.panel, 34, {0, 150}, {380, 50});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc("confirmPurchase") + "</b>");
    s->priceTxt = ui::MakeLabel("Price", p.panel, 52, {0, 60}, {360, 70}, ui::Ink());
    // Alpha 0 hides the label's shadow, which leaves plain ink on the light card.
    s->priceTxt->shadow->color = Color(0, 0, 0, 0);
    s->priceTxt->SetText("<b>" + product.localizedPriceString + "</b>");
    s->noticeTxt = ui::MakeLabel("Notice", p.panel, 26, {0, -20}, {360, 80}, ui::Ink());
    s->noticeTxt->shadow->color = Color(0, 0, 0, 0);
    s->noticeTxt->SetText(ui::Loc("testPurchase"));
    s->cancelButton =
        ui::MakeButton("Cancel", p.panel, "Buttons/Red", "<b>" + ui::Loc("cancel") + "</b>",
                       {-95, -130}, {170, 80}, 32);
    s->cancelButton->onClick = [s] { s->Answer(SheetDecision::Cancel); };
    s->confirmButton = ui::MakeButton("Confirm", p.panel, "Buttons/Green",
                                      "<b>" + ui::Loc("buy") + "</b>", {95, -130}, {170, 80}, 32);
    s->confirmButton->onClick = [s] { s->Answer(SheetDecision::Confirm); };
    // Opened last, when the labels and buttons are in place; until then the panel has scale 0.
    p.animator->Open(kSheetOpen);
    return s;
}

void PurchaseSheetPopup::Answer(SheetDecision decision) {
    if (!answer_) return;
    // The callback leaves the member before anything else happens, so a second tap during the
    // pop-out, or OnDestroy later, finds nothing to answer. The explicit null is needed because a
    // moved-from std::function isn't guaranteed to be empty.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
    // The close callback captures the root rather than this, as the root is all it needs. Until
    // that destroy, instance still points at the answered sheet.
    engine::GameObject* root = gameObject();
    if (animator != nullptr) animator->Close(kSheetOpen, [root] { engine::Destroy(root); });
    // Called last and from a local: the callback may open another sheet, which destroys this one
    // at once, so no member may be touched after it.
    answer(decision);
}

void PurchaseSheetPopup::OnDestroy() {
    if (instance == this) instance = nullptr;
    // Reached unanswered when the sheet goes away without a button press, such as with its scene.
    // The callback is moved out first here too, so it can't be called twice.
    if (answer_) {
        auto answer = std::move(answer_);
        answer_ = nullptr;
        answer(SheetDecision::Cancel);
    }
}

}  // namespace pellix
