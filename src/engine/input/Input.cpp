/*
 * Keeps one process-wide input state and turns each frame's raw events into a single touch with a
 * phase, plus key flags, hover, focus and screen size. Poll gets a frame from the backend and
 * hands it to Process, which queues the pointer events, advances the touch by one step and then
 * delivers the app events to the listeners. The queries only read that state, so it must be
 * advanced once per frame before they are asked. No lock guards the state.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <vector>

namespace pellix::engine {
namespace {

constexpr int kDefaultWidth = 1080;
constexpr int kDefaultHeight = 1920;
// Pointer events not yet turned into touch phases (a down and an up in the same frame are shown
// on two frames). Beyond this backlog the oldest moves are the ones that are lost.
constexpr int kQueueCapacity = 64;

struct InputState {
    InputBackend* backend = nullptr;
    std::vector<AppEventListener*> listeners;

    // Pointer queue (ring buffer).
    PointerEvent queue[kQueueCapacity];
    // Slot of the oldest event; the newest sits at (queueHead + queueSize - 1) % kQueueCapacity.
    int queueHead = 0;
    int queueSize = 0;

    bool pressed = false;   // finger down after this frame
    bool hasTouch = false;  // a touch is reported this frame
    TouchPhase phase = TouchPhase::Ended;
    Vector2 position;  // this frame's touch position (last known when none)
    Vector2 previous;  // the position reported last frame
    bool backPressed = false;
    bool anyKeyDown = false;
    bool paused = false;
    bool focused = true;
    bool quit = false;
    bool hoverValid = false;
    Vector2 hover;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};

// The state is built on first use, so a call made during another file's static initialization
// still finds it ready.
InputState& S() {
    static InputState s;
    return s;
}

void Push(InputState& s, const PointerEvent& e) {
    if (s.queueSize == kQueueCapacity) {
        // Drop the oldest move to make room; keep downs and ups so phases stay paired.
        for (int i = 0; i < s.queueSize; ++i) {
            int at = (s.queueHead + i) % kQueueCapacity;
            if (s.queue[at].kind == PointerEvent::Kind::Move) {
                // Closes the gap by shifting the older events one slot toward the tail, which
                // frees the head slot and keeps the order. With queueHead 62 and the move at i = 3
                // (slot 1), slots 1, 0 and 63 take the contents of 0, 63 and 62, the head becomes
                // 63, and the new event lands in slot (63 + 63) % 64 = 62.
                for (int k = i; k > 0; --k) {
                    int to = (s.queueHead + k) % kQueueCapacity;
                    int from = (s.queueHead + k - 1) % kQueueCapacity;
                    s.queue[to] = s.queue[from];
                }
                s.queueHead = (s.queueHead + 1) % kQueueCapacity;
                --s.queueSize;
                break;
            }
        }
        if (s.queueSize == kQueueCapacity) return;
    }
    s.queue[(s.queueHead + s.queueSize) % kQueueCapacity] = e;
    ++s.queueSize;
}

bool Pop(InputState& s, PointerEvent& out) {
    if (s.queueSize == 0) return false;
    out = s.queue[s.queueHead];
    s.queueHead = (s.queueHead + 1) % kQueueCapacity;
    --s.queueSize;
    return true;
}

// Advances the first touch by one frame, consuming queued pointer events up to (and including)
// the first one that changes the phase.
void AdvanceTouch(InputState& s) {
    bool wasPressed = s.pressed;
    // Taken before any event is consumed, so position minus previous spans all the moves of this
    // frame.
    s.previous = s.position;
    if (!wasPressed) {
        s.hasTouch = false;
        PointerEvent e;
        // With no finger down, stray moves and ups only update the position. The first Down ends
        // the loop and leaves later events queued for the next frame.
        while (Pop(s, e)) {
            s.position = e.position;
            if (e.kind == PointerEvent::Kind::Down) {
                s.pressed = true;
                s.hasTouch = true;
                s.phase = TouchPhase::Began;
                s.anyKeyDown = true;
                s.previous = s.position;
                return;
            }
            // A Cancel need not carry a real position (the scripted backend sends a default one),
            // so the value from the start of the frame is put back.
            if (e.kind == PointerEvent::Kind::Cancel) s.position = s.previous;
        }
        return;
    }
    s.hasTouch = true;
    PointerEvent e;
    while (Pop(s, e)) {
        if (e.kind == PointerEvent::Kind::Up) {
            s.position = e.position;
            // hasTouch stays true for this last frame; the next call finds pressed false and
            // clears it. A Down queued behind this Up waits until then, so a quick second tap gets
            // its own Began.
            s.pressed = false;
            s.phase = TouchPhase::Ended;
            return;
        }
        if (e.kind == PointerEvent::Kind::Cancel) {
            s.pressed = false;
            s.phase = TouchPhase::Canceled;
            return;
        }
        s.position = e.position;  // a Move, or a Down whose Up was lost
    }
    // Compares only where the frame started and ended, so a finger that moves away and returns
    // within one frame counts as Stationary.
    bool moved = s.position.x != s.previous.x || s.position.y != s.previous.y;
    s.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
}

}  // namespace

int Input::touchCount() {
    return S().hasTouch ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const InputState& s = S();
    Touch t;
    if (index != 0 || !s.hasTouch) return t;
    t.position = s.position;
    t.deltaPosition = s.phase == TouchPhase::Began ? Vector2::zero() : s.position - s.previous;
    t.phase = s.phase;
    return t;
}

bool Input::touchPressed() {
    const InputState& s = S();
    return s.hasTouch && (s.phase == TouchPhase::Began || s.phase == TouchPhase::Moved ||
                          s.phase == TouchPhase::Stationary);
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().hasTouch && S().phase == TouchPhase::Began;
}

bool Input::GetMouseButton(int button) {
    return button == 0 && touchPressed();
}

bool Input::GetMouseButtonUp(int button) {
    const InputState& s = S();
    return button == 0 && s.hasTouch &&
           (s.phase == TouchPhase::Ended || s.phase == TouchPhase::Canceled);
}

Vector3 Input::mousePosition() {
    return Vector3(S().position);
}
bool Input::backKeyPressed() {
    return S().backPressed;
}
bool Input::anyKeyDown() {
    return S().anyKeyDown;
}
bool Input::isPaused() {
    return S().paused;
}
bool Input::quitRequested() {
    return S().quit;
}
bool Input::hasFocus() {
    return S().focused;
}

void Input::SetBackend(InputBackend* backend) {
    S().backend = backend;
}
InputBackend* Input::backend() {
    return S().backend;
}

void Input::AddListener(AppEventListener* listener) {
    auto& l = S().listeners;
    // Adding twice has no effect, so a listener is not told twice. Null is refused because null
    // entries mark removed listeners.
    if (listener && std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void Input::RemoveListener(AppEventListener* listener) {
    auto& l = S().listeners;
    // Nulled, not erased, so a listener may remove itself while being told.
    std::replace(l.begin(), l.end(), listener, static_cast<AppEventListener*>(nullptr));
}

void Input::Poll() {
    InputFrame frame;
    // Without a backend the empty frame is still processed: one-frame flags clear, and a held
    // finger goes on as Stationary once the queue is drained.
    if (InputBackend* b = S().backend) b->Poll(frame);
    Process(frame);
}

bool Input::hoverPosition(Vector2& out) {
    const InputState& s = S();
    if (!s.hoverValid) return false;
    out = s.hover;
    return true;
}

void Input::Process(const InputFrame& frame) {
    InputState& s = S();
    // A frame with only one positive dimension changes neither, so width and height cannot mix two
    // sizes.
    if (frame.screenWidth > 0 && frame.screenHeight > 0) {
        s.width = frame.screenWidth;
        s.height = frame.screenHeight;
    }
    s.backPressed = frame.backPressed;
    s.hoverValid = frame.hoverValid;
    s.hover = frame.hover;
    if (frame.quitRequested) s.quit = true;
    // Has to come before AdvanceTouch, which raises this flag when a touch begins; assigned later,
    // it would erase that.
    s.anyKeyDown = frame.anyKeyPressed || frame.backPressed;
    // The counts are plain public fields that a backend can set directly, so they are clamped to
    // the array bounds before indexing.
    int pointers = std::clamp(frame.pointerCount, 0, InputFrame::kMaxPointerEvents);
    for (int i = 0; i < pointers; ++i)
        Push(s, frame.pointer[static_cast<size_t>(i)]);
    // Runs before the app events, so a listener that queries the touch sees this frame's state.
    AdvanceTouch(s);

    int apps = std::clamp(frame.appCount, 0, InputFrame::kMaxAppEvents);
    for (int i = 0; i < apps; ++i)
        Notify(frame.app[static_cast<size_t>(i)]);
}

void Input::Notify(const AppEvent& e) {
    InputState& s = S();
    if (e.kind == AppEvent::Kind::Pause)
        s.paused = e.value;
    else
        s.focused = e.value;
    // The count is fixed up front: a listener added during delivery is appended past n and first
    // hears the next notification. Indexing, unlike iterators, stays valid if that append
    // reallocates the vector.
    size_t n = s.listeners.size();
    for (size_t k = 0; k < n; ++k) {
        AppEventListener* l = s.listeners[k];
        if (!l) continue;
        if (e.kind == AppEvent::Kind::Pause)
            l->OnApplicationPause(e.value);
        else
            l->OnApplicationFocus(e.value);
    }
    std::erase(s.listeners, nullptr);
}

void Input::Reset() {
    // Queued pointer events go too, so a finger held across a reset is not reported as a touch
    // until another Down arrives.
    S() = InputState{};
}

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}

void Screen::SetSize(int width, int height) {
    if (width > 0 && height > 0) {
        S().width = width;
        S().height = height;
    }
}

}  // namespace pellix::engine
