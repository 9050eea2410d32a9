#include "difficulty/RatePerformance.h"

#include <algorithm>
#include <cmath>

#include "data/SaveManager.h"
#include "engine/core/Numbers.h"

namespace pellix {

int32_t RatePerformance::NextDifficulty(int32_t difficulty, float furthest, float averageHit,
                                        float lengthPath, bool rewind, bool won) {
    if (!won || rewind) {
        difficulty -= 2;
    } else {
        // A track without length cannot be graded; treat the attempt as a close one rather
        // than letting a division by zero decide.
        double g = 100.0;
        if (lengthPath > 0.0f) {
            g = (static_cast<double>(averageHit) / lengthPath +
                 static_cast<double>(furthest) * 5.0 / lengthPath) *
                100.0 / 6.0;
        }
        // Distances that are not numbers (a broken track) cannot be graded either.
        if (!std::isfinite(g)) g = 100.0;
        const int64_t rounded = engine::RoundHalfEven(g);
        if (100 - rounded <= 30) {
            difficulty -= 1;
        } else {
            difficulty += 1;
        }
    }
    return std::clamp(difficulty, 0, 4);
}

void RatePerformance::Grade(float lengthPath, bool rewind, bool won) {
    if (graded) return;
    graded = true;
    // A level can be won without a single hit (timer levels); its average hit point is then
    // taken as the entrance instead of 0/0.
    averageHitBall = hitCount > 0 ? averageHitBall / static_cast<float>(hitCount) : 0.0f;
    if (!SaveManager::playerData) return;
    auto& pd = *SaveManager::playerData;
    pd.difficulty =
        NextDifficulty(pd.difficulty, furthestDistance, averageHitBall, lengthPath, rewind, won);
}

}  // namespace pellix
