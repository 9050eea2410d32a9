#pragma once
// A scrolling list: put it on the viewport (an element with a RectMask, so what scrolls out is
// cut) and give it the content element, a child of the viewport. A finger that goes down inside
// the viewport and moves past `dragThreshold` drags the content (and lets go of any button it
// began on, so a drag never clicks); let go and the content coasts, slowing by
// `decelerationRate`, and it never leaves the viewport's edges: a content shorter than the
// viewport stays at its top (or left) edge.
//
//   RectTransform* view = CreateRect("List", panel, ..., {360, 300});
//   view->gameObject()->AddComponent<RectMask>();
//   RectTransform* content = CreateRect("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, 900}, {0.5f,
//   1}); auto* scroll = view->gameObject()->AddComponent<ScrollRect>(); scroll->content = content;
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace pellix::engine {

class ScrollRect : public Behaviour {
public:
    RectTransform* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    // Share of the coasting speed left after one second.
    float decelerationRate = 0.135f;
    // Canvas units a finger moves before the touch becomes a drag.
    float dragThreshold = 12.0f;
    // Coasting speed, canvas units per second.
    Vector2 velocity;

    bool dragging() const { return dragging_; }
    // How far the content is scrolled, canvas units from its resting place at the top-left
    // edge: x grows as the content moves left, y as it moves up.
    Vector2 scrollOffset() const;
    // The largest offset the content allows (0 on an axis where it fits the viewport).
    Vector2 maxScrollOffset() const;
    // Moves the content to `offset` (kept within 0 - maxScrollOffset) and stops it.
    void ScrollTo(Vector2 offset);

    void Update() override;

private:
    // The content's rectangle in the viewport's local units.
    UIRect ContentInView() const;
    // Moves the content by `delta` on the scrolling axes, keeping it inside the edges; the axes
    // on which an edge stopped it lose their speed.
    void MoveBy(Vector2 delta);
    bool TouchStartsHere(Vector2 screen) const;

    bool tracking_ = false;
    bool dragging_ = false;
    Vector2 start_;  // canvas point where the touch began
    Vector2 last_;   // canvas point of the touch last frame
};

}  // namespace pellix::engine
