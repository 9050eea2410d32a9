/*
 * Carries store requests to a native plugin and turns the plugin's replies into listener calls.
 * Requests go out through plugin Call and return no result; outcomes arrive later as named
 * messages on the queue, which OnMessage decodes. Initialize has to come first: a purchase fails
 * at once until the product list has arrived. A delivered purchase is consumed only after the
 * listener reports it complete.
 */
#include "shop/AndroidInAppStore.h"

#include <iostream>

#include "services/MessageQueue.h"
#include "shop/OutsideJson.h"

namespace pellix {
namespace {

using Json = nlohmann::json;

// A missing key and a value that is not a string both give "", so callers test for empty alone.
std::string Text(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Matching is exact; other text, including the "" that Text gives for a missing reason, becomes
// Unknown.
PurchaseFailureReason Reason(const std::string& text) {
    if (text == "cancelled") return PurchaseFailureReason::UserCancelled;
    if (text == "declined") return PurchaseFailureReason::PaymentDeclined;
    if (text == "owned") return PurchaseFailureReason::DuplicateTransaction;
    if (text == "unavailable") return PurchaseFailureReason::ProductUnavailable;
    if (text == "pending") return PurchaseFailureReason::ExistingPurchasePending;
    return PurchaseFailureReason::Unknown;
}

}  // namespace

AndroidInAppStore::AndroidInAppStore(Nimbrel::NativePlugin* plugin) : plugin_(plugin) {
    Nimbrel::MessageQueue::Register(
        kReceiver,
        [this](const std::string& method, const std::string& data) { OnMessage(method, data); });
}

AndroidInAppStore::~AndroidInAppStore() {
    // The registered handler captures this, so it must not outlive the object.
    Nimbrel::MessageQueue::Unregister(kReceiver);
}

void AndroidInAppStore::Initialize(InAppStoreListener* listener,
                                   std::vector<std::string> productIds) {
    // The listener is replaced even when a start is under way or done; such a repeat call sends
    // nothing and brings no second OnInitialized.
    listener_ = listener;
    if (initializing_ || initialized_) return;
    if (!plugin_) {
        if (listener_)
            listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable,
                                          "no plugin");
        return;
    }
    initializing_ = true;
    plugin_->Call("StoreInitialize", {Json(productIds).dump()});
}

// The pointer refers into products_, which the next OnStoreInitialized message clears, so callers
// should not keep it.
const StoreProduct* AndroidInAppStore::Product(std::string_view productId) const {
    for (const auto& p : products_)
        if (p.id == productId) return &p;
    return nullptr;
}

void AndroidInAppStore::InitiatePurchase(std::string_view productId) {
    if (!initialized_ || !plugin_) {
        if (listener_)
            listener_->OnPurchaseFailed(std::string(productId),
                                        PurchaseFailureReason::PurchasingUnavailable);
        return;
    }
    plugin_->Call("StorePurchase", {std::string(productId)});
}

void AndroidInAppStore::ConfirmPendingPurchase(std::string_view transactionId) {
    if (plugin_) plugin_->Call("StoreConsume", {std::string(transactionId)});
}

void AndroidInAppStore::OnMessage(const std::string& method, const std::string& data) {
    if (!listener_) return;
    // Handled before parsing because its data is passed on as plain text, not JSON. Clearing
    // initializing_ lets a later Initialize try again.
    if (method == "OnStoreInitializeFailed") {
        initializing_ = false;
        listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable, data);
        return;
    }
    auto value = ParseOutsideJson(data);
    if (!value) {
        std::cerr << "pellix: the store sent an unreadable " << method << " message; ignored\n";
        return;
    }
    if (method == "OnStoreInitialized") {
        if (!value->is_array()) return;
        products_.clear();
        for (const auto& p : *value) {
            if (!p.is_object()) continue;
            StoreProduct product;
            product.id = Text(p, "id");
            // Product looks entries up by id, so one without an id is dropped while the rest of
            // the list still loads.
            if (product.id.empty()) continue;
            auto available = p.find("available");
            product.availableToPurchase =
                available != p.end() && available->is_boolean() && available->get<bool>();
            product.localizedPriceString = Text(p, "price");
            product.isoCurrencyCode = Text(p, "currency");
            auto micros = p.find("priceMicros");
            // A fractional, negative or non-numeric price leaves the field's default: -5 and 1.5
            // are both passed over.
            if (micros != p.end() && micros->is_number_integer() && micros->get<int64_t>() >= 0)
                product.priceMicros = micros->get<int64_t>();
            products_.push_back(std::move(product));
        }
        initializing_ = false;
        initialized_ = true;
        listener_->OnInitialized();
    } else if (method == "OnPurchaseDelivered") {
        if (!value->is_object()) return;
        StorePurchase purchase{Text(*value, "productId"), Text(*value, "transactionId"),
                               Text(*value, "receipt")};
        if (purchase.productId.empty() || purchase.transactionId.empty()) return;
        // Any other result leaves the purchase unconsumed until ConfirmPendingPurchase is called
        // with its transaction id.
        if (listener_->ProcessPurchase(purchase) == PurchaseProcessingResult::Complete)
            ConfirmPendingPurchase(purchase.transactionId);
    } else if (method == "OnStorePurchaseFailed") {
        if (!value->is_object()) return;
        listener_->OnPurchaseFailed(Text(*value, "productId"), Reason(Text(*value, "reason")));
    }
}

}  // namespace pellix
