#pragma once
// The services layer's user record, stored as JSON under "nimbreldata"; members in this order.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace Nimbrel {

struct UserData {
    std::string NimbrelId;     // reserved; written as the empty text
    std::string token;         // reserved; written as the empty text
    std::string installDate;   // UTC date of the first launch, "yyyy-MM-dd"
    int32_t sessionCount = 0;  // launches so far, 1 on the first

    nlohmann::ordered_json ToJson() const;
    // Takes the members of `j` that have the right type and leaves the others as they are.
    // False when `j` is not an object.
    bool FromJson(const nlohmann::json& j);
};

}  // namespace Nimbrel
