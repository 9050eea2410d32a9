// Any stored "playerdata" text must load without crashing; whatever loads must save to a text
// that reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pellix::PlayerData record;
    if (!record.ReadJsonText(text)) return 0;
    pellix::PlayerData again;
    if (!again.ReadJsonText(record.ToJson()) || !(again == record)) std::abort();
    return 0;
}
