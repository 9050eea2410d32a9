#pragma once
// The floating "+points" label of the victory sequence: rises 10 canvas units a second, pops in,
// holds, fades and removes itself.
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix::boardview {

class FinalPointUI : public engine::Behaviour {
public:
    engine::ShadowText* text = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Vector2 up{0.0f, 10.0f};  // canvas units per second
    engine::Vector2 start;
    float age = 0.0f;
    engine::Curve bumpAC{{0, 0, 0, 4}, {0.55f, 1.18f, 0, 0}, {1, 1, 0, 0}};

    // Makes the label under `parent` at canvas point `position`.
    static FinalPointUI* Show(engine::RectTransform* parent, int amount, float fontSize,
                              engine::Vector2 position, engine::Color colorTop,
                              engine::Color colorBottom);
    void Update() override;
};

}  // namespace pellix::boardview
