#pragma once
// Store receipts: the text a store delivers with a purchase, in the shape the revenue report
// reads:
//   {"Store": "...", "TransactionID": "<order id>", "Payload": "<text>"}
//   Payload:      {"json": "<purchase data text>", "signature": "<base64>", "skuDetails": "<text>"}
//   purchase data: {"orderId", "packageName", "productId", "purchaseTime", "purchaseToken"}
//   skuDetails:   {"productId", "type", "price", "price_amount_micros", "price_currency_code"}
// The signature covers the purchase data text exactly as it stands. Receipts come from outside
// the game: every read is bounded and never throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellix {

class Ed25519Key;

struct StoreReceipt {
    std::string store;
    std::string transactionId;  // "TransactionID"
    std::string purchaseData;   // the signed text ("json")
    std::string signature;      // base64
    std::string skuDetails;     // text; may be empty
    // From the purchase data.
    std::string orderId;
    std::string productId;

    // Nullopt unless the text has the receipt's shape with texts where texts belong.
    static std::optional<StoreReceipt> Parse(std::string_view text);
};

// What the revenue report sends for a receipt: read from "TransactionID" and Payload →
// skuDetails → "price_amount_micros" (as 64 bits: 2,500 yen is 2.5e9 micros) and
// "price_currency_code". Nullopt when a member is missing or the price is not a whole number of
// micros from 0 up.
struct RevenueReport {
    int64_t priceMicros = 0;
    std::string currency;
    std::string transactionId;
    static std::optional<RevenueReport> Read(std::string_view receiptText);
};

enum class ReceiptCheck {
    Valid,
    Unreadable,        // not a receipt
    BadSignature,      // not signed by the store's key (forged, or altered after signing)
    WrongProduct,      // signed for another product than the one delivered
    WrongTransaction,  // the signed order id is not the receipt's transaction id
};
const char* ToString(ReceiptCheck check);

// Checks that `receiptText` was signed by `key` for the purchase the store delivered: product
// `productId`, transaction `transactionId`.
ReceiptCheck CheckReceipt(std::string_view receiptText, const Ed25519Key& key,
                          std::string_view productId, std::string_view transactionId);

}  // namespace pellix
