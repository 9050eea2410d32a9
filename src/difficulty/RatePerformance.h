#pragma once
// Watches how close the chains came to their exits during one level and, when the level ends,
// moves the player's difficulty grade (0 easiest .. 4).
#include <cstdint>

#include "engine/scene/Component.h"

namespace pellix {

class RatePerformance : public engine::Component {
public:
    // Largest track distance reached by a leading chain ball this level.
    float furthestDistance = 0.0f;
    // While playing: the sum of the track distances of the chain balls hit by shots; after
    // Grade: their average.
    float averageHitBall = 0.0f;
    int32_t hitCount = 0;
    // The attempt has been graded. Two end paths can meet in one attempt (a timer level whose
    // tracks empty as its clock runs out); the grade moves once and the stored average is not
    // divided again.
    bool graded = false;

    void SetFurthestPoint(float distance) {
        if (distance > furthestDistance) furthestDistance = distance;
    }
    void AddHit(float distance) {
        hitCount += 1;
        averageHitBall += distance;
    }

    // Grades the attempt and writes the new grade into the player record (not saved here).
    // `lengthPath` is the length of track 0; `rewind` is true when a continue was bought.
    // Only the first call of a level board counts.
    void Grade(float lengthPath, bool rewind, bool won);

    // The grade rule on its own: the new difficulty from the old one.
    static int32_t NextDifficulty(int32_t difficulty, float furthest, float averageHit,
                                  float lengthPath, bool rewind, bool won);
};

}  // namespace pellix
