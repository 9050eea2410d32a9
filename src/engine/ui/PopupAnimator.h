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
    float backdropOpacity = 0.5f;

    void Open(float duration);
    void Close(float duration, std::function<void()> onClosed = {});
    bool isAnimating() const { return animating_; }
    // Progress 0 (closed) - 1 (open).
    float t() const { return t_; }
    // Shows the state at t (backdrop opacity, panel scale); 1 gives scale exactly 1.
    void Apply(float t);

private:
    Routine Run(float duration, bool opening);
    RoutineId running_;
    bool animating_ = false;
    float t_ = 0;
    std::function<void()> onClosed_;
};

}  // namespace pellix::engine
