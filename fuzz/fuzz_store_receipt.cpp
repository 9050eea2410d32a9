// Any text a store (or someone posing as one) delivers as a receipt must be read without
// crashing, and must never pass the signature check of a key that did not sign it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shop/Ed25519.h"
#include "shop/StoreReceipt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto key = pellix::Ed25519Key::Generate();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto receipt = pellix::StoreReceipt::Parse(text);
    auto revenue = pellix::RevenueReport::Read(text);
    if (revenue && revenue->priceMicros < 0) std::abort();
    if (receipt) {
        if (pellix::CheckReceipt(text, *key, receipt->productId, receipt->transactionId) ==
            pellix::ReceiptCheck::Valid)
            std::abort();
    }
    return 0;
}
