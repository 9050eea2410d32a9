/*
 * Parses text under a nesting limit and turns the parser's discarded value into nullopt, so
 * callers have a single optional to test.
 */
#include "liveops/LimitedJson.h"

#include "engine/io/JsonText.h"

namespace pellix {

std::optional<nlohmann::ordered_json> ParseOutsideJson(std::string_view text,
                                                       std::size_t maxDepth) {
    engine::JsonLimits limits;
    limits.maxDepth = static_cast<int>(maxDepth);
    auto value = engine::ParseJson<nlohmann::ordered_json>(text, nullptr, limits);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace pellix
