#pragma once
// Bends a plain shot towards the farthest ball of its own colour lying within a narrow field in
// front of it, so a shot aimed roughly at a group lands in it.
#include <vector>

#include "engine/core/Vector3.h"

namespace pellix {

class Ball;
class ChainContext;

class AutomaticAim {
public:
    ChainContext* gm = nullptr;   // the chains it aims at
    engine::Vector3 posShotBall;  // launch point, y = 0
    engine::Vector3 dirBall;
    float angleBall = 0.0f;
    int count = 0;
    float closest = 0.0f;
    int closestId = -1;
    std::vector<Ball*> inFields;  // candidates, reused for every shot
    float fieldAngle = 20.0f;     // half-width of the field, degrees
    float diameter = 0.0f;        // ball diameter D (from the pool when the board starts)

    // Only Normal shots are corrected; the new direction is not re-normalised.
    void AutoAim(Ball* shot);
};

}  // namespace pellix
