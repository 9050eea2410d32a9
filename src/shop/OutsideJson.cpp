#include "shop/OutsideJson.h"

namespace pellix {
namespace {
struct TooDeep {};
}  // namespace

std::optional<nlohmann::json> ParseOutsideJson(std::string_view text,
                                               const OutsideJsonLimits& limits) {
    if (text.size() > limits.maxBytes) return std::nullopt;
    const int maxDepth = limits.maxDepth;
    // The callback sees the depth of every value as it is read: stopping at the first one past
    // the limit keeps the partial document as shallow as the limit.
    auto callback = [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), callback,
                                                     /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (const TooDeep&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace pellix
