#pragma once
// The whole level table from one seed.
#include <cstdint>
#include <ostream>
#include <vector>

#include "data/LevelData.h"
#include "levelgen/Plan.h"

namespace pellix::levelgen {

struct GeneratedLevel {
    LevelPlan plan;
    LevelData data;
    int attempts = 0;  // shapes drawn before one passed every check
};

// Levels 1..count. `log` (optional) receives a line per shape that failed its checks.
std::vector<GeneratedLevel> GenerateLevels(int count, uint64_t seed, int butterflyTutorialLevel,
                                           std::ostream* log = nullptr);

}  // namespace pellix::levelgen
