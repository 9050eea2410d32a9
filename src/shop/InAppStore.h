#pragma once
// The platform's purchasing service as the shop sees it. Everything is asynchronous: answers
// arrive as listener calls made from Update(), which the shop calls once per frame on the main
// thread, so no store code ever touches game state from another thread.
//
// A purchase the store has charged stays pending in the store until the game answers
// ProcessPurchase with Complete (or confirms it later with ConfirmPendingPurchase). A pending
// purchase is delivered again after the next Initialize: one interrupted by a crash, a kill or a
// failed save is never lost.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

struct StoreProduct {
    std::string id;
    bool availableToPurchase = false;
    std::string localizedPriceString;  // "$0.99", "0,99 €", "¥160"
    int64_t priceMicros = 0;           // price x 1,000,000 in the currency
    std::string isoCurrencyCode;
};

struct StorePurchase {
    std::string productId;
    std::string transactionId;
    // The store's receipt text: {"Store", "TransactionID", "Payload"}; Payload is JSON text with
    // the signed purchase data ("json"), its "signature" and the product's "skuDetails".
    std::string receipt;
};

enum class PurchaseProcessingResult { Complete, Pending };

enum class PurchaseFailureReason {
    PurchasingUnavailable,  // the store is not initialised or not reachable
    ProductUnavailable,     // unknown product, or not for sale now
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,     // "already owned": an earlier purchase of it is still pending
    ExistingPurchasePending,  // another purchase is waiting for the player's answer
    Unknown,
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, Unknown };

const char* ToString(PurchaseFailureReason reason);
const char* ToString(InitializationFailureReason reason);

class InAppStoreListener {
public:
    virtual ~InAppStoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason,
                                    const std::string& message) = 0;
    // A charged purchase (new or delivered again). Complete: the store forgets it; Pending: it
    // stays and comes back at the next start.
    virtual PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) = 0;
    virtual void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) = 0;
};

class InAppStore {
public:
    virtual ~InAppStore() = default;
    // Starts the connection and asks for `productIds` (consumables). The listener (not owned;
    // must outlive the store or be replaced) hears OnInitialized or OnInitializeFailed, then
    // ProcessPurchase for every purchase still pending.
    virtual void Initialize(InAppStoreListener* listener, std::vector<std::string> productIds) = 0;
    virtual bool IsInitialized() const = 0;
    // The product with this id, after OnInitialized; null when the store does not know it.
    virtual const StoreProduct* Product(std::string_view productId) const = 0;
    virtual std::vector<StoreProduct> Products() const = 0;
    // Starts buying; the outcome is ProcessPurchase or OnPurchaseFailed, later.
    virtual void InitiatePurchase(std::string_view productId) = 0;
    // Confirms (consumes) a purchase answered Pending earlier.
    virtual void ConfirmPendingPurchase(std::string_view transactionId) = 0;
    // Main thread, once per frame: delivers the store's answers to the listener.
    virtual void Update(double deltaSeconds) = 0;
};

}  // namespace pellix
