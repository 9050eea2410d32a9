// Level files come from designers, the level server and the device: any text must be read or
// refused without crashing, and a record that reads must survive its own JSON form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto level = pellix::LevelData::FromJson(text);
    if (!level) return 0;
    level->BuildProblems(false);
    auto again = pellix::LevelData::FromJson(level->ToJson());
    if (!again) std::abort();
    return 0;
}
