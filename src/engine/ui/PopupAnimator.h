#pragma once
// The pop-in every popup shares: over `duration` seconds t runs 0 -> 1 while the full-screen
// backdrop goes to opacity backdropOpacity × t and the panel's scale follows the pop-in curve at
// t; closing runs the same backwards and then calls back (usually to destroy the popup).
//
//   auto* pop = popupRoot->AddComponent<PopupAnimator>();
//   pop->backdrop = bgImage;  pop->panel = panelRect;  pop->curve = bumpUIAC;
//   pop->Open(1.0f / 3.0f);
//   ...  pop->Close(1.0f / 3.0f, [root] { Destroy(root); });
#include <functional>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Curve.h"
#include "engine/ui/Image.h"

namespace pellix::engine {

class PopupAnimator : public Behaviour {
public:
    Image* backdrop = nullptr;
    Transform* panel = nullptr;
    Curve curve = Curve::PopIn();
    // When set, the panel's scale at t comes from here instead of `curve` (a curve owned by
    // someone else that may change while the popup opens).
    std::function<float(float t)> ease;
    // Told every state shown, after the backdrop and the panel (popups whose widgets follow
    // plain fields).
    std::function<void(float backdropAlpha, float panelScale)> onApply;
    float backdropOpacity = 0.5f;

    // Pops in; `onOpened` runs once the panel stands at scale 1.
    void Open(float duration, std::function<void()> onOpened = {});
    // Pops the panel in again from scale 0, leaving the backdrop as it is (a popup changing its
    // page); the backdrop ends at its full opacity.
    void Bump(float duration);
    void Close(float duration, std::function<void()> onClosed = {});
    bool isAnimating() const { return animating_; }
    // Progress 0 (closed) - 1 (open).
    float t() const { return t_; }
    // Shows the state at t (backdrop opacity, panel scale); 1 gives scale exactly 1.
    void Apply(float t);

private:
    enum class Mode { Open, Bump, Close };
    Routine Run(float duration, Mode mode);
    void Show(float t, bool backdropToo);
    RoutineId running_;
    bool animating_ = false;
    float t_ = 0;
    std::function<void()> onDone_;
};

}  // namespace pellix::engine
