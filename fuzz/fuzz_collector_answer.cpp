// A collector's session answer is outside data: any body is read or ignored, never fatal, and
// only a plain "enabled": false switches the game off.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/io/JsonText.h"
#include "services/GameAnalyticsClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    const bool off = Nimbrel::GameAnalyticsInitSwitchesOff(body);
    if (off) {
        auto answer = pellix::engine::ParseJson(body);
        if (!answer.is_object() || answer.value("enabled", nlohmann::json()) != false) std::abort();
    }
    return 0;
}
