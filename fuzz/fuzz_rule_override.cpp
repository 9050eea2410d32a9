// Remote rule overrides are outside data: any text leaves a record that still builds when it
// built before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pellix::LevelData level;
    level.pathCount = 1;
    level.path1 = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    level.shooterCount = 1;
    level.ballsCount = 40;
    level.colorCount = 4;
    pellix::ApplyRuleOverride(level, text);
    if (!level.BuildProblems(false).empty()) std::abort();
    return 0;
}
