/*
 * Moves a content element inside its viewport by finger drag and by coasting afterwards. Update
 * reads the first touch, converts it to canvas units and hands the movement to MoveBy, which
 * clamps it at the edges and shifts anchoredPosition. The offset is not stored but measured from
 * the content's present rectangle, so moving or resizing the content elsewhere needs no extra
 * bookkeeping here. Dragging also feeds the velocity that later frames spend; a new touch on the
 * list clears it.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace pellix::engine {

namespace {

RectTransform* RectOf(const Component* c) {
    return dynamic_cast<RectTransform*>(c->transform());
}

// Below this speed (canvas units per second) the content stands still.
constexpr float kRestSpeed = 1.0f;

}  // namespace

UIRect ScrollRect::ContentInView() const {
    const UIRect r = content->rect();
    const Affine2D m = content->LocalToParent();
    // Two opposite corners are transformed and then sorted, so a content with a negative scale
    // still yields a positive width and height.
    const Vector2 a = m.Apply({r.xMin(), r.yMin()});
    const Vector2 b = m.Apply({r.xMax(), r.yMax()});
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

// A 900-unit content in a 300-unit viewport reads 0 with the tops level, 200 once moved up by 200,
// and 600, its maxScrollOffset, when the bottoms meet.
Vector2 ScrollRect::scrollOffset() const {
    if (!content) return {0, 0};
    const UIRect view = RectOf(this)->rect();
    const UIRect c = ContentInView();
    return {view.xMin() - c.xMin(), c.yMax() - view.yMax()};
}

Vector2 ScrollRect::maxScrollOffset() const {
    if (!content) return {0, 0};
    const UIRect view = RectOf(this)->rect();
    const UIRect c = ContentInView();
    return {std::max(0.0f, c.width - view.width), std::max(0.0f, c.height - view.height)};
}

void ScrollRect::ScrollTo(Vector2 offset) {
    velocity = {0, 0};
    if (!content) return;
    const Vector2 now = scrollOffset();
    const Vector2 most = maxScrollOffset();
    const Vector2 want{std::clamp(offset.x, 0.0f, most.x), std::clamp(offset.y, 0.0f, most.y)};
    // A larger offset means the content further left (x) or higher (y).
    content->anchoredPosition = content->anchoredPosition + Vector2(now.x - want.x, want.y - now.y);
}

void ScrollRect::MoveBy(Vector2 delta) {
    if (!content) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    const Vector2 before = scrollOffset();
    const Vector2 most = maxScrollOffset();
    const Vector2 want{before.x - delta.x, before.y + delta.y};
    const Vector2 kept{std::clamp(want.x, 0.0f, most.x), std::clamp(want.y, 0.0f, most.y)};
    if (kept.x != want.x) velocity.x = 0;
    if (kept.y != want.y) velocity.y = 0;
    content->anchoredPosition =
        content->anchoredPosition + Vector2(before.x - kept.x, kept.y - before.y);
}

bool ScrollRect::TouchStartsHere(Vector2 screen) const {
    // Through the raycast, so a popup over the list keeps the touch for itself.
    Graphic* hit = UI::RaycastScreenPoint(screen);
    return hit != nullptr && hit->transform()->IsChildOf(transform());
}

void ScrollRect::Update() {
    if (!content) return;
    Canvas* canvas = GetComponentInParent<Canvas>();
    const float dt = Time::deltaTime();
    if (Input::touchCount() > 0 && canvas != nullptr) {
        const Touch touch = Input::GetTouch(0);
        const Vector2 p = canvas->ScreenToCanvas(touch.position);
        if (touch.phase == TouchPhase::Began) {
            tracking_ = TouchStartsHere(touch.position);
            dragging_ = false;
            start_ = last_ = p;
            if (tracking_) velocity = {0, 0};
        } else if (tracking_) {
            const bool over =
                touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
            Vector2 along = p - start_;
            if (!horizontal) along.x = 0;
            if (!vertical) along.y = 0;
            if (!dragging_ && along.magnitude() > dragThreshold) {
                dragging_ = true;
                UI::CancelPress();
                // Going back to the start makes the first move cover the whole distance: a finger
                // 15 units out, past a threshold of 12, moves the content 15.
                last_ = start_;
            }
            if (dragging_) {
                const Vector2 delta = p - last_;
                MoveBy(delta);
                // The speed the finger leaves with, smoothed over the last few frames.
                if (dt > 0) {
                    Vector2 now = delta / dt;
                    if (!horizontal) now.x = 0;
                    if (!vertical) now.y = 0;
                    // At 60 frames a second the new speed gets about a sixth of the weight; from
                    // 0.1 s a frame it takes over fully. A finger held still before lifting feeds
                    // in zeros, so little coasting remains.
                    velocity = Vector2::Lerp(velocity, now, std::min(1.0f, dt * 10.0f));
                }
            }
            last_ = p;
            if (over) {
                // Coasting starts next frame.
                tracking_ = false;
                dragging_ = false;
                return;
            }
        }
        // A tracked finger ends the frame here, so coasting waits for it; a touch that began
        // elsewhere lets it continue.
        if (tracking_) return;
    } else {
        tracking_ = false;
        dragging_ = false;
    }
    if (std::fabs(velocity.x) < kRestSpeed && std::fabs(velocity.y) < kRestSpeed) {
        velocity = {0, 0};
        return;
    }
    MoveBy(velocity * dt);
    // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000 is
    // 135 after one second, in however many frames.
    velocity = velocity * std::pow(decelerationRate, dt);
}

}  // namespace pellix::engine
