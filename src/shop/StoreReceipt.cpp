/*
 * Takes a store's receipt text apart and checks it against the purchase it came with. A receipt is
 * JSON whose members hold further JSON as text, so StoreReceipt::Parse and RevenueReport::Read
 * unpack one layer at a time and give nullopt at the first layer that does not fit. CheckReceipt
 * builds on Parse: it verifies the signature over the purchase data text, then compares the
 * product and transaction ids. RevenueReport::Read follows the other branch of the payload, down
 * to price and currency.
 */
#include "shop/StoreReceipt.h"

#include <limits>

#include "shop/Ed25519.h"
#include "shop/OutsideJson.h"

namespace pellix {
namespace {

using Json = nlohmann::json;

// False leaves `out` as it was, so Parse can ignore the result for "Store" and "skuDetails" and
// keep an empty text there.
bool Text(const Json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// A price in micros: a JSON integer or a text of digits, 0 or more, within 64 bits.
std::optional<int64_t> Micros(const Json& value) {
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) {
        const int64_t i = value.get<int64_t>();
        return i >= 0 ? std::optional<int64_t>(i) : std::nullopt;
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.empty() || s.size() > 19) return std::nullopt;
        int64_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            // Tested before multiplying, because signed overflow is undefined. For
            // 9223372036854775808 the last step has v = 922337203685477580 and digit 8; the limit
            // is (max - 8) / 10 = 922337203685477579, so it is refused. A last digit of 7 raises
            // the limit by one and passes.
            if (v > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<StoreReceipt> StoreReceipt::Parse(std::string_view text) {
    auto outer = ParseOutsideJson(text);
    if (!outer || !outer->is_object()) return std::nullopt;
    StoreReceipt r;
    std::string payloadText;
    if (!Text(*outer, "TransactionID", r.transactionId) || !Text(*outer, "Payload", payloadText))
        return std::nullopt;
    Text(*outer, "Store", r.store);
    auto payload = ParseOutsideJson(payloadText);
    if (!payload || !payload->is_object()) return std::nullopt;
    if (!Text(*payload, "json", r.purchaseData) || !Text(*payload, "signature", r.signature))
        return std::nullopt;
    Text(*payload, "skuDetails", r.skuDetails);
    // purchaseData is parsed only to read the ids; the text itself is kept unchanged, because a
    // re-dumped copy could differ in spacing or member order and no longer match the signature.
    auto data = ParseOutsideJson(r.purchaseData);
    if (!data || !data->is_object()) return std::nullopt;
    if (!Text(*data, "orderId", r.orderId) || !Text(*data, "productId", r.productId))
        return std::nullopt;
    return r;
}

// Needs neither "json" nor "signature", so it can give a report for a receipt that Parse refuses.
std::optional<RevenueReport> RevenueReport::Read(std::string_view receiptText) {
    auto outer = ParseOutsideJson(receiptText);
    if (!outer || !outer->is_object()) return std::nullopt;
    RevenueReport report;
    std::string payloadText, skuText;
    if (!Text(*outer, "TransactionID", report.transactionId) ||
        !Text(*outer, "Payload", payloadText))
        return std::nullopt;
    auto payload = ParseOutsideJson(payloadText);
    if (!payload || !payload->is_object() || !Text(*payload, "skuDetails", skuText))
        return std::nullopt;
    auto sku = ParseOutsideJson(skuText);
    if (!sku || !sku->is_object()) return std::nullopt;
    auto micros = sku->find("price_amount_micros");
    if (micros == sku->end() || !Text(*sku, "price_currency_code", report.currency))
        return std::nullopt;
    auto value = Micros(*micros);
    if (!value) return std::nullopt;
    report.priceMicros = *value;
    return report;
}

const char* ToString(ReceiptCheck check) {
    switch (check) {
        case ReceiptCheck::Valid:
            return "valid";
        case ReceiptCheck::Unreadable:
            return "not a store receipt";
        case ReceiptCheck::BadSignature:
            return "not signed by the store";
        case ReceiptCheck::WrongProduct:
            return "signed for another product";
        case ReceiptCheck::WrongTransaction:
            return "signed for another transaction";
    }
    return "?";
}

ReceiptCheck CheckReceipt(std::string_view receiptText, const Ed25519Key& key,
                          std::string_view productId, std::string_view transactionId) {
    auto receipt = StoreReceipt::Parse(receiptText);
    if (!receipt) return ReceiptCheck::Unreadable;
    // The signature comes first: until it holds, the ids in the purchase data prove nothing, so an
    // altered receipt is BadSignature whatever product it names.
    if (!key.VerifyBase64(receipt->purchaseData, receipt->signature))
        return ReceiptCheck::BadSignature;
    // Only the signed purchase data is believed: the outer members could have been changed.
    if (receipt->productId != productId) return ReceiptCheck::WrongProduct;
    if (receipt->orderId != transactionId || receipt->transactionId != transactionId)
        return ReceiptCheck::WrongTransaction;
    return ReceiptCheck::Valid;
}

}  // namespace pellix
