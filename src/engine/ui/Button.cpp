/*
 * Routes the first touch to buttons. Each Button registers itself in a list, and UI::ProcessInput,
 * at most once per frame number, reads touch 0, finds the top-most graphic under it and looks up
 * the hierarchy for the Button it belongs to. UIState carries the held button and the touch's
 * ownership from frame to frame. The queries run ProcessInput before they read that state, so they
 * see the current frame whichever caller comes first. State and tint are settled before a handler
 * is called.
 */
#include "engine/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace pellix::engine {

namespace {

struct UIState {
    WeakRef<Button> pressed;
    bool touchOwned = false;  // the current touch began over the UI
    // The largest value means no frame has been routed yet, so even frame 0 is processed.
    uint64_t processedFrame = ~uint64_t(0);
};

std::vector<Button*>& Buttons() {
    static std::vector<Button*> all;
    return all;
}

UIState& State() {
    static UIState s;
    return s;
}

// Top-most hit and whether it may be pressed.
struct Hit {
    Graphic* graphic = nullptr;
    bool interactable = false;
};

Hit RaycastHit(Vector2 screen) {
    thread_local std::vector<Canvas*> canvases;
    // Sorting works on a copy, which leaves the registry in its own order; the thread_local buffer
    // keeps its capacity between calls.
    canvases.assign(Canvas::All().begin(), Canvas::All().end());
    SortCanvases(canvases);
    std::reverse(canvases.begin(), canvases.end());  // top-most first
    for (Canvas* canvas : canvases) {
        if (!canvas->gameObject() || !canvas->gameObject()->activeInHierarchy() ||
            !canvas->enabled()) {
            continue;
        }
        // The visitor captures one pointer so that it fits std::function's inline storage: a
        // touch must not allocate.
        struct Search {
            Canvas* canvas;
            Vector2 p;
            Hit top;
        } search{canvas, canvas->ScreenToCanvas(screen), {}};
        // Later graphics draw on top: the last hit wins.
        canvas->Visit(
            [s = &search](Graphic& g, const Affine2D& m, float alpha, bool interactable) {
                (void)alpha;
                if (!g.raycastTarget) return;
                // A collapsed element (a popup's panel at scale 0 before its pop-in) covers
                // nothing.
                if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return;
                // The clip is in canvas units, so it is tested before the point is mapped into the
                // graphic's own frame.
                if (s->canvas->clipping() && !s->canvas->clipRect().Contains(s->p)) return;
                if (g.Raycast(m.Inverse().Apply(s->p))) s->top = {&g, interactable};
            },
            true);
        // A hit ends the search even when it is not interactable, so a disabled panel still
        // shields the canvases beneath it.
        if (search.top.graphic) return search.top;
    }
    return {};
}

}  // namespace

Button::Button() {
    Buttons().push_back(this);
}

Button::~Button() {
    auto& all = Buttons();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (State().pressed.get() == this) State().pressed.reset();
}

bool Button::isPressed() const {
    UI::ProcessInput();
    return State().pressed.get() == this;
}

bool Button::AnyPressed() {
    UI::ProcessInput();
    return State().pressed.get() != nullptr;
}

Button* Button::Pressed() {
    UI::ProcessInput();
    return State().pressed.get();
}

// Calls the handlers directly in touch order, without setting the pressed state or the tint.
void Button::Click() {
    if (!interactable) return;
    if (onPressed) onPressed();
    if (onReleased) onReleased();
    if (onClick) onClick();
}

bool UI::PointerOverUI() {
    ProcessInput();
    return State().touchOwned && Input::touchCount() > 0;
}

Graphic* UI::RaycastScreenPoint(Vector2 screen) {
    return RaycastHit(screen).graphic;
}

void UI::Reset() {
    State().pressed.reset();
    State().touchOwned = false;
    // Lets the next query route input again, even within the same frame.
    State().processedFrame = ~uint64_t(0);
}

namespace {
void SetTint(Button* b, bool pressed);
}  // namespace

void UI::CancelPress() {
    ProcessInput();
    UIState& s = State();
    Button* b = s.pressed.get();
    if (!b) return;
    // Cleared first, so onReleased already sees no held button. touchOwned stays as it was, which
    // keeps the touch with the UI.
    s.pressed.reset();
    SetTint(b, false);
    if (b->onReleased) b->onReleased();
}

namespace {

Graphic* TargetOf(Button* b) {
    if (b->targetGraphic) return b->targetGraphic;
    return b->GetComponent<Graphic>();
}

void SetTint(Button* b, bool pressed) {
    if (Graphic* g = TargetOf(b)) g->stateTint = pressed ? b->pressedTint : Color::white();
}

}  // namespace

void UI::ProcessInput() {
    UIState& s = State();
    const uint64_t frame = Time::frameCount();
    if (s.processedFrame == frame) return;
    // Marked before any handler can run: a handler that calls isPressed or PointerOverUI re-enters
    // here and returns at once instead of recursing.
    s.processedFrame = frame;

    // Buttons that are not interactable show it.
    for (Button* b : Buttons()) {
        if (b != s.pressed.get()) {
            if (Graphic* g = TargetOf(b))
                g->stateTint = b->interactable ? Color::white() : b->disabledTint;
        }
    }
    if (Input::touchCount() == 0) {
        if (Button* b = s.pressed.get()) SetTint(b, false);
        s.pressed.reset();
        s.touchOwned = false;
        return;
    }
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
        if (Button* old = s.pressed.get()) SetTint(old, false);
        s.pressed.reset();
        const Hit hit = RaycastHit(touch.position);
        // Any hit graphic claims the touch, including a plain panel with no button or one that is
        // not interactable.
        s.touchOwned = hit.graphic != nullptr;
        if (hit.graphic && hit.interactable) {
            // The search goes up through the parents, so touching a label inside a button presses
            // that button.
            Button* b = hit.graphic->GetComponentInParent<Button>();
            if (b && b->interactable && b->enabled()) {
                s.pressed = b;
                SetTint(b, true);
                if (b->onPressed) b->onPressed();
            }
        }
        return;
    }
    Button* b = s.pressed.get();
    if (!b) return;
    const bool ended = touch.phase == TouchPhase::Ended;
    const bool canceled = touch.phase == TouchPhase::Canceled;
    if (ended || canceled) {
        s.pressed.reset();
        SetTint(b, false);
        // onReleased may destroy the button, so the weak reference is checked before b is used
        // again. A canceled touch stops after onReleased and gives no click.
        WeakRef<Button> keep = b;
        if (b->onReleased) b->onReleased();
        if (ended && keep.get()) {
            const Hit hit = RaycastHit(touch.position);
            Button* over = hit.graphic ? hit.graphic->GetComponentInParent<Button>() : nullptr;
            if (over == b && b->interactable && b->onClick) b->onClick();
        }
        return;
    }
    // While held, the tint follows whether the finger is still over the button.
    const Hit hit = RaycastHit(touch.position);
    Button* over = hit.graphic ? hit.graphic->GetComponentInParent<Button>() : nullptr;
    SetTint(b, over == b);
}

}  // namespace pellix::engine
