#pragma once
// JSON that comes from outside the game (store receipts, the store simulator's queued rows):
// parsed with a limit on nesting and size, so a hostile text can neither exhaust the stack nor
// the memory. The one place the shop parses such text: the game's parser for outside text
// (engine/io/JsonText) with the shop's tighter limits.
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pellix {

struct OutsideJsonLimits {
    int maxDepth = 16;            // objects and arrays inside each other
    size_t maxBytes = 64 * 1024;  // a receipt is well under 10 KiB
};

// The parsed value, or nullopt when `text` is not JSON, is nested deeper than the limit or is
// longer than allowed. Never throws.
std::optional<nlohmann::json> ParseOutsideJson(std::string_view text,
                                               const OutsideJsonLimits& limits = {});

}  // namespace pellix
