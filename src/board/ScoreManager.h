#pragma once
// The level's score keeper. Only its set-up is needed by the board so far: scoring, stars and
// the in-game texts come with matching.
#include "engine/scene/Behaviour.h"

namespace pellix {

class ScoreManager : public engine::Behaviour {
public:
    int ballTargets = 0;  // the level's ball target, the base of the star thresholds
    int score = 0;

    void Initialize(int targets) {
        ballTargets = targets;
        score = 0;
    }
};

}  // namespace pellix
