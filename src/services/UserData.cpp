/*
 * Turns the user record into JSON and back; reading only overwrites members whose stored value is
 * usable, so a partial or damaged record keeps what it had.
 */
#include "services/UserData.h"

#include <limits>

namespace Nimbrel {

nlohmann::ordered_json UserData::ToJson() const {
    nlohmann::ordered_json j;
    j["NimbrelId"] = NimbrelId;
    j["token"] = token;
    j["installDate"] = installDate;
    j["sessionCount"] = sessionCount;
    return j;
}

bool UserData::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return false;
    auto text = [&](const char* k, std::string& out) {
        if (auto it = j.find(k); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    text("NimbrelId", NimbrelId);
    text("token", token);
    text("installDate", installDate);
    if (auto it = j.find("sessionCount"); it != j.end() && it->is_number_integer()) {
        // Checked at 64 bits before narrowing, so 2147483648 or -1 leaves the old count instead of
        // wrapping.
        const int64_t v = it->get<int64_t>();
        if (v >= 0 && v <= std::numeric_limits<int32_t>::max()) sessionCount = int32_t(v);
    }
    return true;
}

}  // namespace Nimbrel
