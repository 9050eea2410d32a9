#pragma once
// The shop's catalogue (designer data, data/shop/shop_settings.json): every offer in display
// order and the number of content slots a large block has.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shop/IAP.h"

namespace pellix {

struct ShopSettings {
    static constexpr const char* kFileName = "shop_settings.json";

    // Content slots of a large block and of the impulsive popup. An offer with more item kinds
    // is reported by the loader; the screens show the first ones that fit.
    int32_t largeBlockSlots = 4;
    std::vector<IAP> IAPS;  // display order

    // The offer with this product id; null when none.
    const IAP* Find(std::string_view productId) const;
    IAP* Find(std::string_view productId);

    // Reads the record. Every number has a range: a value outside it (or of the wrong type) is
    // reported by offer, key and range and the built-in value is used instead; an offer without
    // a usable product id, a paid id used twice, an unknown needed offer, a weekday or date that
    // does not exist are reported too. The offers that remain are kept, so one bad entry does not
    // empty the shop.
    void ReadJson(const nlohmann::json& value, std::vector<std::string>* problems = nullptr);

    struct LoadResult {
        bool ok = true;
        std::vector<std::string> problems;  // "shop_settings.json: ..."
    };
    // Reads `file`; a missing or unreadable file leaves `out` empty (no shop) and says so.
    static LoadResult Load(const std::filesystem::path& file, ShopSettings& out);
};

// A store product id as both stores accept it: 1 to 100 characters of lower-case letters,
// digits, '_' and '.', starting with a letter or digit.
bool IsProductId(std::string_view id);

}  // namespace pellix
