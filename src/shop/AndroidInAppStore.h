#pragma once
// The Android store, through the maker's plugin (Google Play Billing lives on the Java side).
// The plugin object gets three more methods, called by name like the others:
//   "StoreInitialize"(String productIdsJson)  connect and query the products (a JSON array of ids)
//   "StorePurchase"(String productId)         open the store's purchase sheet
//   "StoreConsume"(String transactionId)      consume a purchase the game has granted
// and answers through NativeBridge.SendMessage to the receiver "InAppStore":
//   "OnStoreInitialized"      [{"id", "available", "price", "priceMicros", "currency"}, ...]
//   "OnStoreInitializeFailed" reason text
//   "OnPurchaseDelivered"     {"productId", "transactionId", "receipt"}: a new purchase, and after
//                             every StoreInitialize each purchase not consumed yet
//   "OnStorePurchaseFailed"   {"productId", "reason"}: "cancelled", "declined", "owned",
//                             "unavailable", "pending", or anything else (unknown)
// Messages come through the services' main-thread queue; their JSON is read with a nesting limit.
#include <string>
#include <vector>

#include "services/NativePlugin.h"
#include "shop/InAppStore.h"

namespace pellix {

class AndroidInAppStore : public InAppStore {
public:
    static constexpr const char* kReceiver = "InAppStore";

    // `plugin` (not owned) is the services' plugin object; it must outlive the store.
    explicit AndroidInAppStore(Nimbrel::NativePlugin* plugin);
    ~AndroidInAppStore() override;

    void Initialize(InAppStoreListener* listener, std::vector<std::string> productIds) override;
    bool IsInitialized() const override { return initialized_; }
    const StoreProduct* Product(std::string_view productId) const override;
    std::vector<StoreProduct> Products() const override { return products_; }
    void InitiatePurchase(std::string_view productId) override;
    void ConfirmPendingPurchase(std::string_view transactionId) override;
    // The plugin's messages are delivered by the services' frame update.
    void Update(double) override {}

    // One message from the plugin (public for the queue's handler and for tests).
    void OnMessage(const std::string& method, const std::string& data);

private:
    Nimbrel::NativePlugin* plugin_;
    InAppStoreListener* listener_ = nullptr;
    std::vector<StoreProduct> products_;
    bool initializing_ = false;
    bool initialized_ = false;
};

}  // namespace pellix
