#pragma once
// JSON that arrives from outside (upload bodies at the level server, the level list at the
// editor). Parsed with a cap on nesting so a hostile document cannot make the parser build an
// arbitrarily deep tree; every such read goes through this one call, over the game's parser for
// outside text (engine/io/JsonText).
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/JsonText.h"

namespace PellixEditor {

inline constexpr int kMaxJsonDepth = 16;

// The parsed document, or a discarded value when the text is not JSON or nests deeper than
// kMaxJsonDepth.
inline nlohmann::ordered_json ParseOutsideJson(std::string_view text) {
    pellix::engine::JsonLimits limits;
    limits.maxDepth = kMaxJsonDepth + 1;  // the outermost value counts as one there
    limits.maxBytes = size_t{16} << 20;   // a level list of every possible level fits
    return pellix::engine::ParseJson<nlohmann::ordered_json>(text, nullptr, limits);
}

}  // namespace PellixEditor
