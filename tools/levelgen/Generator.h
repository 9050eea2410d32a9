#pragma once
// The whole level table from one seed.
#include <cstdint>
#include <ostream>
#include <vector>

#include "data/LevelData.h"
#include "levelgen/Plan.h"
#include "levelgen/Tuning.h"

namespace pellix::levelgen {

struct GeneratedLevel {
    LevelPlan plan;
    LevelData data;
    int attempts = 0;  // shapes drawn before one passed every check
};

// Levels 1..count. `tuning` corrects the rules of the levels it lists (the shapes do not change
// with it); `log` (optional) receives a line per shape that failed its checks.
std::vector<GeneratedLevel> GenerateLevels(int count, uint64_t seed, int butterflyTutorialLevel,
                                           std::ostream* log = nullptr,
                                           const Tuning* tuning = nullptr);

}  // namespace pellix::levelgen
