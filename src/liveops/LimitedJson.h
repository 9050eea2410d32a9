#pragma once
// Parsing JSON that comes from outside the program (stored records, designer files) with a
// bound on nesting, so a hostile or damaged text cannot make the parser build an arbitrarily
// deep tree. The one place these records are parsed from text; a thin layer over the game's
// parser for outside text (engine/io/JsonText) with the tighter depth these records need.
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pellix {

inline constexpr std::size_t kOutsideJsonDepth = 32;

// The document, or nullopt when `text` is not JSON or nests deeper than `maxDepth`.
std::optional<nlohmann::ordered_json> ParseOutsideJson(std::string_view text,
                                                       std::size_t maxDepth = kOutsideJsonDepth);

}  // namespace pellix
