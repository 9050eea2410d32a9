/*
 * Passes the shop's limits to the shared JSON parser, and turns the discarded value it gives for
 * refused text into nullopt, so callers test one thing.
 */
#include "shop/OutsideJson.h"

#include "engine/io/JsonText.h"

namespace pellix {

std::optional<nlohmann::json> ParseOutsideJson(std::string_view text,
                                               const OutsideJsonLimits& limits) {
    engine::JsonLimits shared;
    shared.maxDepth = limits.maxDepth;
    shared.maxBytes = limits.maxBytes;
    nlohmann::json value = engine::ParseJson<nlohmann::json>(text, nullptr, shared);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace pellix
