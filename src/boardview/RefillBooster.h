#pragma once
// A booster button that charges up: a ring round the booster's icon fills as `Fill` is fed, and
// once full the icon lights up and a tap uses it. Using it keeps the ring full, so the next
// `Fill` of any size makes it ready again at once.
//
//   RefillBooster* b = RefillBooster::Create(parent, "Boosters/Tnt", {0, 0}, 110);
//   b->onUse = [] { /* fire the booster */ };
//   b->Fill(7);  // +0.35 of the ring
//
// Animation runs on scaled frame time, so a paused board (time scale 0) holds the ring still.
#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Button;
class Image;
class RectTransform;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class RefillBooster : public engine::Behaviour {
public:
    // Each unit of `Fill` charges this share of the ring.
    static constexpr float kFillPerUnit = 0.05f;
    // The ring's fill speed (share of the ring per second) and the length of the ready pop.
    static constexpr float kFillSpeed = 1.0f;
    static constexpr float kPopSeconds = 0.5f;

    // A widget of `size` canvas units at `position` under `parent`, showing `iconSprite`;
    // initialised (empty, not ready).
    static RefillBooster* Create(engine::Transform* parent, const char* iconSprite,
                                 engine::Vector2 position, float size);

    // Empty ring, icon dimmed.
    void Initialize();
    // Charges the ring by kFillPerUnit × `amount` (ignored while ready; values that are not a
    // positive number change nothing). Reaching a full ring makes the widget ready; the icon
    // lights up and can be tapped once the ring has caught up.
    void Fill(float amount);
    // Spends the charge: false (and nothing happens) unless the widget can be tapped.
    bool Use();

    // The widget's tap: `Use` and, when it succeeded, this.
    std::function<void()> onUse;

    engine::Image* fillCircle = nullptr;  // the radial ring
    engine::Image* mainIcon = nullptr;
    engine::RectTransform* mainIconRect = nullptr;
    engine::Button* button = nullptr;
    engine::Curve bumpAC = engine::Curve::Gaussian();  // 0 -> 1 -> 0: the icon's pop when ready

    float fillAmount = 0;  // target of the ring, 0-1
    bool isFilling = false;
    bool isReady = false;
    bool canTap = false;

    static constexpr engine::Color readyColor{1, 1, 1, 1};
    static constexpr engine::Color notReadyColor{0, 0, 0, 0.5f};

    void Update() override;

private:
    void FinishFill();
    float popT_ = -1;  // < 0: no pop running
};

}  // namespace pellix
