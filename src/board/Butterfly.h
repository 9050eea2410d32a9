#pragma once
// The flapping of a butterfly of the Butterfly mode: on the board (two wing pivots beside a
// body) or in the top bar (two wing rectangles). The flap phase t swings between 0.35 and 1.
#include <array>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Transform;
class RectTransform;
}  // namespace pellix::engine

namespace pellix {

class Butterfly : public engine::Behaviour {
public:
    // Board butterfly: both set. Screen butterfly: `wings` set.
    engine::Transform* bodyTrans = nullptr;
    std::array<engine::Transform*, 2> wingTrans{};
    std::array<engine::RectTransform*, 2> wings{};
    bool isFlapping = false;
    float speedFlap = 10.0f;  // flap-phase units per second
    float t = 1.0f;           // flap phase, 0.35-1
    bool rising = false;
    // Wing 1's turn about its hinge, degrees; wing 0 turns the other way. Seen from above a
    // turned wing shows cos(angle) of its width, which is how it is drawn.
    float wingAngle = 0.0f;

    static constexpr float kLow = 0.35f;
    static constexpr float kHigh = 1.0f;

    // Starts flapping (idempotent).
    void Flap();
    void Update() override;
    // Advances the phase by dt and applies it to the wings.
    void Step(float dt);

private:
    engine::Routine VarySpeed();
    std::array<engine::Vector2, 2> initialSize_{};
    bool sizesTaken_ = false;
};

}  // namespace pellix
