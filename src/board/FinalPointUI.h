#pragma once
// One final-point label of the victory trail: pops in over the track where the trail passed,
// rises a little, fades and removes itself.
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class RectTransform;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class FinalPointUI : public engine::Behaviour {
public:
    engine::ShadowText* text = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Curve bumpAC = engine::Curve::Bump();

    // A label of `points` at canvas point `at` (from the bottom-left corner of `parent`).
    static FinalPointUI* Show(engine::Transform* parent, engine::Vector2 at, int points,
                              float fontSize, engine::Color top, engine::Color bottom);

private:
    engine::Routine Run();
};

}  // namespace pellix
