#pragma once
// A place the shooter can stand on (or the slider bar): its position and its two markers.
#include "engine/scene/Component.h"

namespace pellix::engine {
class Transform;
class SpriteRenderer;
}  // namespace pellix::engine

namespace pellix {

class ShooterPlatform : public engine::Component {
public:
    engine::Transform* trans = nullptr;
    engine::SpriteRenderer* lineSR = nullptr;  // slider line
    engine::SpriteRenderer* aimSR = nullptr;   // aim marker
};

}  // namespace pellix
