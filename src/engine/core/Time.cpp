/*
 * Keeps one process-wide frame clock that Advance moves on and the getters read. Scaled time is
 * capped and then multiplied by the time scale, while unscaled time takes the frame's duration as
 * given. Real time is asked of the current Clock instead.
 */
#include "engine/core/Time.h"

#include "engine/core/Clock.h"

namespace pellix::engine {
namespace {

// Totals are doubles because a float near 100000 seconds moves in steps of about 0.008, too coarse
// to add up frames.
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    uint64_t frameCount = 0;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
};

TimeState& State() {
    static TimeState state;
    return state;
}

}  // namespace

float Time::deltaTime() {
    return State().deltaTime;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::time() {
    return static_cast<float>(State().time);
}
double Time::timeAsDouble() {
    return State().time;
}
float Time::unscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
double Time::unscaledTimeAsDouble() {
    return State().unscaledTime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
double Time::realtimeSinceStartupAsDouble() {
    return Clock::Current().RealtimeSinceStartup();
}
uint64_t Time::frameCount() {
    return State().frameCount;
}
float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    State().timeScale = scale < 0.0f ? 0.0f : scale;
}
float Time::maximumDeltaTime() {
    return State().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    State().maximumDeltaTime = seconds > 0.0f ? seconds : 0.0f;
}

void Time::Advance(float dt) {
    TimeState& s = State();
    if (!(dt > 0.0f)) dt = 0.0f;  // also catches NaN
    s.unscaledDeltaTime = dt;
    // The cap applies before the scale: a 2 second stall at scale 2 gives a deltaTime of 0.667
    // with the default cap.
    float capped = dt < s.maximumDeltaTime ? dt : s.maximumDeltaTime;
    s.deltaTime = capped * s.timeScale;
    s.time += s.deltaTime;
    s.unscaledTime += dt;
    ++s.frameCount;
    Clock::Current().OnFrame(dt);
}

void Time::Reset() {
    // This also restores the default cap, but does not touch the Clock.
    State() = TimeState{};
}

}  // namespace pellix::engine
