#pragma once
// Board effects. For now the intro: a trail runs along every track before play starts.
#include <functional>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace pellix {

class GameManager;

class ParticleManager : public engine::Behaviour {
public:
    GameManager* gm = nullptr;
    engine::Vector3 padding{0.0f, -0.1f, 0.0f};
    float trailSpeed = 30.0f;  // world units per second along the tracks

    // Runs the intro trails and calls `callback` when every trail has reached its exit.
    void LaunchGameIntro(std::function<void()> callback);

private:
    engine::Routine GameIntro(std::function<void()> callback);
};

}  // namespace pellix
