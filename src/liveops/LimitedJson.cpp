#include "liveops/LimitedJson.h"

namespace pellix {

std::optional<nlohmann::ordered_json> ParseOutsideJson(std::string_view text,
                                                       std::size_t maxDepth) {
    using Json = nlohmann::ordered_json;
    bool tooDeep = false;
    // Containers below the limit are discarded as they open, so nothing deeper is ever kept.
    Json::parser_callback_t limit = [&tooDeep, maxDepth](int depth, Json::parse_event_t event,
                                                         Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
    if (tooDeep || value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace pellix
