#pragma once
// Frame time, driven by the frame loop (Engine::Frame) with the frame's measured or injected
// duration. Read-only for the game; the loop and tests drive it through Advance/Reset.
#include <cstdint>

namespace pellix::engine {

class Time {
public:
    // Scaled duration of the current frame, in seconds (capped at maximumDeltaTime).
    static float deltaTime();
    // Duration of the current frame as passed to the loop, uncapped and unscaled.
    static float unscaledDeltaTime();
    // Scaled seconds since start, as of the beginning of this frame.
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    // Real seconds since the process started (from the installed Clock).
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Frames begun so far: 1 during the first frame.
    static uint64_t frameCount();
    // The game never changes it; kept for completeness.
    static float timeScale();
    static void SetTimeScale(float scale);
    // Longest frame the scaled clock takes in one step, so a stall (the app coming back from the
    // background) does not jump the simulation by seconds.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    // Begins a frame of `dt` seconds (negative treated as 0). Called by the frame loop.
    static void Advance(float dt);
    // Back to the start state (frame 0, time 0, scale 1). For tests and engine reset.
    static void Reset();
};

}  // namespace pellix::engine
