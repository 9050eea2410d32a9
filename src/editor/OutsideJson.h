#pragma once
// JSON that arrives from outside (upload bodies at the level server, the level list at the
// editor). Parsed with a cap on nesting so a hostile document cannot make the parser build an
// arbitrarily deep tree; every such read goes through this one call so it can move to a shared
// helper without touching its callers.
#include <string_view>

#include <nlohmann/json.hpp>

namespace PellixEditor {

inline constexpr int kMaxJsonDepth = 16;

// The parsed document, or a discarded value when the text is not JSON or nests deeper than
// kMaxJsonDepth.
inline nlohmann::ordered_json ParseOutsideJson(std::string_view text) {
    bool tooDeep = false;
    auto value = nlohmann::ordered_json::parse(
        text,
        [&tooDeep](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
            if (depth > kMaxJsonDepth) tooDeep = true;
            return !tooDeep;
        },
        /*allow_exceptions=*/false);
    if (tooDeep) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return value;
}

}  // namespace PellixEditor
