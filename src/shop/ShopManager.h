#pragma once
// The shop's logic, one per process: the catalogue, the connection to the store, buying a paid
// offer, the once-a-day free offer, what a purchase grants and reports, which offers are visible
// and the timed "impulsive" offers of the home screen. It is the store's listener. The screens
// (shop list, blocks, impulsive popup, failed-purchase popup) call the entry points here and
// hear what happened through ShopListener.
//
// A purchase is granted here, in ProcessPurchase, from the catalogue and only once: the receipt
// must carry the store's signature for the product delivered, a transaction already in the
// purchase ledger is not granted again, and the grant is saved with the ledger in one store
// transaction before the store is told the purchase is complete. A purchase the game could not
// grant (unknown product, refused receipt, failed save) stays pending in the store and comes
// back at the next start. There is no game server, so the receipt check runs on the device.
//
//   ShopManager shop(settings, std::make_unique<StoreSimulator>(options), keyFile);
//   shop.InitializePurchasing();           // home scene start
//   shop.Update(dt);                       // every frame
//   shop.BuyProduct(id, [](bool ok) {...});
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "shop/Ed25519.h"
#include "shop/IAP.h"
#include "shop/InAppStore.h"
#include "shop/ShopSettings.h"

namespace pellix {

using OnPurchaseCompleted = std::function<void(bool status)>;

// What the shop screens and the home screen hear. Every call comes on the main thread.
class ShopListener {
public:
    virtual ~ShopListener() = default;
    virtual void OnShopOpened() {}
    virtual void OnShopClosed() {}
    // The store is ready: the list can be built; the home screen queues the impulsive offer.
    virtual void OnStoreReady() {}
    // A paid offer was granted and saved (also one delivered again from an earlier run).
    virtual void OnPurchased(const IAP& /*offer*/) {}
    // A purchase did not go through: the failed-purchase popup.
    virtual void OnPurchaseFailed(const std::string& /*productId*/, PurchaseFailureReason) {}
    virtual void OnFreeOfferClaimed(const IAP& /*offer*/) {}
    // The impulsive popup should show `offer` now.
    virtual void OnImpulsiveOffer(const IAP& /*offer*/) {}
    // The home widget of a widget-only timed offer, with the seconds it has left.
    virtual void OnImpulsiveWidget(const IAP& /*offer*/, int32_t /*secondsLeft*/) {}
};

class ShopManager : public InAppStoreListener {
public:
    // Preference key of the purchase ledger: the transactions already granted.
    static constexpr const char* kLedgerKey = "purchase_ledger";
    // Transactions the ledger remembers; far more than a store ever delivers again.
    static constexpr size_t kLedgerSize = 1000;
    static constexpr int32_t kImpulsiveCoolDownSeconds = 7 * 24 * 3600;

    // The single live instance: the first one made; a later one does not replace it.
    static inline ShopManager* instance = nullptr;

    // `verifyingKeyFile`: PEM public key receipts must be signed with (read when the store is
    // ready, so a store that makes its key on the first start can write it first).
    ShopManager(ShopSettings settings, std::unique_ptr<InAppStore> store,
                std::filesystem::path verifyingKeyFile);
    ~ShopManager() override;
    ShopManager(const ShopManager&) = delete;
    ShopManager& operator=(const ShopManager&) = delete;

    ShopSettings shopSettings;
    // Paid offers registered with the store, by product id (into shopSettings.IAPS).
    std::map<std::string, IAP*, std::less<>> IAPs;
    OnPurchaseCompleted onPurchaseCompleted;
    bool initializing = false;
    engine::LocalDateTime now;
    int32_t dayOfWeek = 1;  // of `now`, 1 = Monday ... 7 = Sunday
    std::string MMDD;       // of `now`, "1225"
    bool showedImpulsivePopupInSession = false;

    void AddListener(ShopListener* listener);
    void RemoveListener(ShopListener* listener);

    // Home scene start, when the store is neither initialising nor initialised. A failure,
    // thrown or reported, leaves `initializing` clear so the next start tries again.
    void InitializePurchasing();
    bool IsInitialized() const;
    InAppStore* Store() { return store_.get(); }
    // Every frame on the main thread: the store's answers arrive from here.
    void Update(double deltaSeconds);

    void BuyProduct(const std::string& productId, OnPurchaseCompleted callback);
    // The buy button of a paid offer: BuyProduct, the outcome heard by the listeners.
    void BuyOffer(const IAP& offer);
    // The buy button of the free offer. False (nothing granted) when it was already claimed
    // today, is not a free offer, or the save failed.
    bool ClaimFreeOffer(const IAP& offer);
    void RestorePurchases() {}

    void SetNow();
    bool ShouldShow(const IAP* iap, bool impulsive) const;
    // One entry of the home popup queue; the offer shown, or null.
    const IAP* ShowImpulsiveOffer();

    // The shop tab or popup opened or closed (the screens call these; the listeners hear them).
    // Opening records the day in lastShopNotif.
    void ShopOpened();
    void ShopClosed();

    // InAppStoreListener.
    void OnInitialized() override;
    void OnInitializeFailed(InitializationFailureReason reason,
                            const std::string& message) override;
    PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) override;
    void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) override;

    // The transactions in the ledger, oldest first.
    static std::vector<std::string> LedgerTransactions();

private:
    // Ends the purchase whose callback waits; a failure is heard by the listeners too.
    void Complete(bool status, PurchaseFailureReason reason = PurchaseFailureReason::Unknown);
    bool LoadVerifyingKey();
    void ReportRevenue(const StorePurchase& purchase) const;
    static void ReportItems(const IAP& offer, const std::string& where, const std::string& how);
    template <typename F>
    void Notify(F&& f) {
        const auto copy = listeners_;
        for (ShopListener* l : copy)
            f(*l);
    }

    std::unique_ptr<InAppStore> store_;
    std::filesystem::path verifyingKeyFile_;
    std::unique_ptr<Ed25519Key> verifyingKey_;
    std::string waitingProductId_;  // the purchase whose callback is stored
    std::vector<ShopListener*> listeners_;
};

// The verifying key file in force: the setting, else the desktop store simulator's public key
// in the data folder.
std::filesystem::path StoreVerifyingKeyFile(const std::string& setting,
                                            const std::filesystem::path& dataFolder);

// Adds what `offer` holds to the player record (coins through SaveManager::AddCoins, items
// saturating, unlimited lives extended, the timed offer ended, the product in the purchase
// list). Saves nothing.
void GrantOffer(const IAP& offer, bool addPurchase);

}  // namespace pellix
