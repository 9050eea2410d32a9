#pragma once
// The part of the designer settings the save's own rules read: the level table (which record a
// level number plays) and the lives rules. The settings record is made of it, so the save sees
// the installed settings without knowing the rest of them.
#include <cstdint>
#include <vector>

#include "data/LevelData.h"

namespace pellix {

struct SaveRules {
    std::vector<LevelData> levels;  // entry i holds level i + 1
    int32_t maxLives = 5;
    int32_t refillLivesMinutes = 20;  // at least 1
    int32_t minLevelBooster = 7;      // boosters, booster tutorial and daily wheel from this level
};

}  // namespace pellix
