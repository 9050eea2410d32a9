#pragma once
// The game's view of input: the first touch (a mouse's left button counts as a touch on the
// desktop), the back key, app pause/focus notifications and the screen size. Polled once per
// frame by the frame loop; every query answers for the current frame.
//
// Touch phases follow the finger frame by frame: Began on the frame it went down, then Moved or
// Stationary, then Ended (or Canceled) on the frame it went up; no touch afterwards. A finger that
// goes down and up within one frame still gives Began, then Ended on the next frame.
#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/InputBackend.h"

namespace pellix::engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    // Pixels, origin bottom-left, y up.
    Vector2 position;
    // Movement since the previous frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Ended;
};

// Receives pause/focus notifications (the engine forwards them to behaviours too).
class AppEventListener {
public:
    virtual ~AppEventListener() = default;
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
};

class Input {
public:
    // 1 while a first touch exists this frame (any phase, Ended/Canceled included), else 0.
    static int touchCount();
    // The first touch; a default Touch when touchCount() is 0.
    static Touch GetTouch(int index = 0);
    // The finger is down (Began, Moved or Stationary).
    static bool touchPressed();

    // Pointer-style view of the same first touch (button 0 only).
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // is down
    static bool GetMouseButtonUp(int button);    // went up (or was canceled) this frame
    // The last known pointer position, z = 0.
    static Vector3 mousePosition();
    // The mouse pointer over the window with no button held, this frame; false on touch screens,
    // while a button is held and when the pointer is outside.
    static bool hoverPosition(Vector2& out);

    // The device back key (Escape on the desktop) was pressed this frame.
    static bool backKeyPressed();
    // Any key, button or touch went down this frame.
    static bool anyKeyDown();

    // Latest notifications: app in the background; app has focus.
    static bool isPaused();
    static bool hasFocus();
    // The platform asked the app to close (window closed); stays set until Reset.
    static bool quitRequested();

    // Installs the backend (not owned; nullptr: no input). Keeps the current touch state.
    static void SetBackend(InputBackend* backend);
    static InputBackend* backend();
    // Listeners are told in the order they were added (not owned; remove before destroying).
    static void AddListener(AppEventListener* listener);
    static void RemoveListener(AppEventListener* listener);

    // Reads the backend and advances the per-frame state; called by the frame loop.
    static void Poll();
    // Backend-free update from a given frame (used by Poll and by tests).
    static void Process(const InputFrame& frame);
    // Delivers a pause/focus notification at once, outside the frame's poll: for platforms that
    // announce going to the background in a callback that must finish before the app is frozen.
    static void Notify(const AppEvent& event);
    // No touch, no key, not paused, focused, no backend, no listeners, default screen size.
    static void Reset();
};

// The screen (the window on the desktop), in pixels.
class Screen {
public:
    static int width();
    static int height();
    // Set by the platform layer when the window is created or resized.
    static void SetSize(int width, int height);
};

}  // namespace pellix::engine
