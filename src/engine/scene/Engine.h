#pragma once
// The frame loop. One call runs one frame, with or without a window:
//   1. Time advances by dt; the clock is told
//   2. input is polled (pause/focus notifications delivered), BeforeUpdate hooks
//   3. Start of every behaviour that has not started, then Update of every active and enabled
//      behaviour, in creation order (objects created during Update wait for the next frame)
//   4. routines advance once, in start order; then LateUpdate
//   5. AfterUpdate hooks; deferred destroys
//   6. the render hook (the SDL layer draws and presents here)
//   7. a scene load requested during the frame
// Steady-state frames do not allocate.
#include <functional>

namespace pellix::engine {

enum class FrameStage { BeforeUpdate, AfterUpdate };

class Engine {
public:
    static void Frame(float dt);
    static bool inFrame();

    // Called once per frame at step 6 (set once; replaces the previous hook).
    static void SetRenderHook(std::function<void()> hook);
    // Per-frame callbacks for services polled on the main thread (HTTP, store). Returns an id.
    static int AddFrameHook(FrameStage stage, std::function<void()> hook);
    static void RemoveFrameHook(int id);

    // The game or the platform (window closed) asked to quit; the main loop ends when it sees
    // this.
    static void RequestQuit();
    static bool quitRequested();

    // Frees every object (kept ones too), ends every routine, forgets pending loads, hooks and
    // registered scenes, and resets Time and Input. For tests and shutdown.
    static void Reset();

    // Live counts, for tests and diagnostics.
    static size_t objectCount();
    static size_t behaviourCount();
    static size_t routineCount();
};

}  // namespace pellix::engine
