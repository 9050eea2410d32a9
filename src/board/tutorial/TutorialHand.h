#pragma once
// The tapping hand of the board's hints: raised, half-way, pressed, half-way, over and over.
#include <array>

#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Image;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class TutorialHand : public engine::Behaviour {
public:
    engine::Image* handImg = nullptr;
    // 0 pressed, 1 half-way, 2 raised.
    std::array<engine::SpritePtr, 3> sprites{};
    engine::RectTransform* rect = nullptr;
    int frameShown = 2;  // the picture index on show

    // A hand under `parent` (a canvas rectangle; positions are canvas points from its
    // bottom-left corner).
    static TutorialHand* Create(engine::Transform* parent);
    void Activate();
    // Shows or hides the picture (the animation keeps running).
    void SetVisible(bool visible);

private:
    engine::Routine Animate();
    void Show(int i);
};

}  // namespace pellix
