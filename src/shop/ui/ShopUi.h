#pragma once
// The shop's screens joined to the shop's logic and the home screen: what a purchase, a failure,
// a free claim or a timed offer looks like on screen, and the home screen's shop entries. One per
// process, made by the composition root with the shop.
//
//   auto shop = MakeDesktopShop({..., .sheet = std::make_shared<KitPurchaseSheet>()}, std::cerr);
//   ShopUi ui(*shop);
//   ui.InstallMenuServices();
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Behaviour.h"
#include "rewards/RewardItem.h"
#include "shop/PurchaseSheet.h"
#include "shop/ShopManager.h"

namespace pellix::engine {
class Button;
class GameObject;
class PopupAnimator;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

// What `offer` gives, as the reward popup shows it (unlimited lives in minutes).
RewardList OfferRewards(const IAP& offer);

class ShopUi : public ShopListener {
public:
    explicit ShopUi(ShopManager& shop);
    ~ShopUi() override;
    ShopUi(const ShopUi&) = delete;
    ShopUi& operator=(const ShopUi&) = delete;

    // The home screen's store entries: storeStarted, initializePurchasing, showImpulsiveOffer,
    // buildShop.
    void InstallMenuServices();
    // The queue's ImpulsiveOffer entry: the timed offer's popup, or null when none is due.
    engine::GameObject* ShowImpulsiveOffer();
    // The shop popup (the board's continue offer and the life popup, coins short).
    static void OpenCoinShop();

    void OnStoreReady() override;
    void OnPurchased(const IAP& offer) override;
    void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) override;
    void OnFreeOfferClaimed(const IAP& offer) override;
    void OnImpulsiveWidget(const IAP& offer, int32_t secondsLeft) override;

    // The reward popup of the last grant (tests).
    int rewardPopupsShown = 0;

private:
    void ShowGranted(const IAP& offer);
    ShopManager& shop_;
};

// The store simulator's purchase sheet as a popup of the UI kit: the product and its price, the
// notice that this is a test purchase, and confirm / cancel. A sheet closed any other way (the
// scene changed) answers Cancel, so the store never waits for ever.
class KitPurchaseSheet : public PurchaseSheet {
public:
    void Ask(const StoreProduct& product, std::function<void(SheetDecision)> answer) override;
};

class PurchaseSheetPopup : public engine::Behaviour {
public:
    static inline PurchaseSheetPopup* instance = nullptr;
    static constexpr int kSortingOrder = 600;  // over every shop popup

    std::string productId;
    engine::ShadowText* priceTxt = nullptr;
    engine::ShadowText* noticeTxt = nullptr;
    engine::Button* confirmButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::PopupAnimator* animator = nullptr;

    static PurchaseSheetPopup* Open(const StoreProduct& product,
                                    std::function<void(SheetDecision)> answer);
    // The player's answer; only the first counts.
    void Answer(SheetDecision decision);
    void OnDestroy() override;

private:
    std::function<void(SheetDecision)> answer_;
};

}  // namespace pellix
