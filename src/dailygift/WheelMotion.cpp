/*
 * Keeps the wheel's motion as plain numbers, apart from any scene object. The angle falls as the
 * wheel turns: Step moves it at constant speed until Stop picks a target, then along a constant
 * deceleration that ends exactly there. Step also counts the segment borders passed during that
 * one call.
 */
#include "dailygift/WheelMotion.h"

#include <algorithm>
#include <cmath>

namespace pellix {

// -10 gives 350 and 725 gives 5.
float WrapDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    // fmod of a tiny negative value can round up to 360 itself.
    if (a >= 360.0) a = 0.0;
    return static_cast<float>(a);
}

// Negative weights count as 0, as in DrawSegment, so both agree on the range of a draw. The 64-bit
// sum cannot overflow with eight weights.
int64_t WheelMotion::TotalWeight(const std::array<int32_t, kSegments>& weights) {
    int64_t total = 0;
    for (int32_t w : weights)
        total += std::max(w, 0);
    return total;
}

// With weights 0, 5, 0, 3 and then zeros, draws 0 to 4 give segment 1, draws 5 to 7 give segment
// 3, and 8 gives -1.
int WheelMotion::DrawSegment(const std::array<int32_t, kSegments>& weights, int32_t a) {
    int64_t running = 0;
    for (int i = 0; i < kSegments; ++i) {
        running += std::max(weights[static_cast<size_t>(i)], 0);
        // A segment of weight 0 adds nothing, so an earlier segment has already taken a.
        if (a < running) return i;
    }
    return -1;
}

void WheelMotion::SetAngle(float degrees) {
    angle_ = WrapDegrees(degrees);
}

int WheelMotion::SegmentUnderPointer() const {
    const int s = static_cast<int>(std::floor(angle_ / kSegmentDegrees));
    // A value just under 360 can round to 360 as a float, which would be segment 8; the remainder
    // makes it 0.
    return ((s % kSegments) + kSegments) % kSegments;
}

void WheelMotion::Stop(int segment, float jitter) {
    if (phase_ != Phase::Spinning || segment < 0 || segment >= kSegments) return;
    jitter = std::clamp(jitter, -kSegmentDegrees / 2, kSegmentDegrees / 2);
    const float centre = kSegmentDegrees * static_cast<float>(segment) + kSegmentDegrees / 2;
    // The distance to turn, downward. From angle 10 to segment 2 (centre 112.5) without jitter it
    // is 257.5, and 10 - 257.5 wraps to 112.5. If that is too short, one full turn is added.
    float d = kJitterShare * jitter + (angle_ + 360.0f - centre);
    if (d < kMinTravel) d += 360.0f;
    target_ = segment;
    startAngle_ = angle_;
    v0_ = std::max(speed_, 1.0f);
    travel_ = d;
    // Braking from v0 to 0 over d needs v0² / 2d: 300 degrees per second over 450 degrees gives
    // 100, a stop after 3 s. The minimum speed of 1 keeps this above 0, as Step divides by it.
    decel_ = v0_ * v0_ / (2.0f * d);
    since_ = 0;
    phase_ = Phase::Stopping;
}

void WheelMotion::Step(float dt) {
    dt = std::max(dt, 0.0f);
    ticks_ = 0;
    const float from = angle_;
    double moved = 0;
    if (phase_ == Phase::Spinning) {
        moved = static_cast<double>(speed_) * dt;
        angle_ = WrapDegrees(static_cast<double>(angle_) - moved);
    } else if (phase_ == Phase::Stopping) {
        // Distance is computed from the time since Stop, not summed per frame, so the frame rate
        // does not shift the resting place.
        const double lastDistance =
            std::min<double>(v0_ * since_ - 0.5 * decel_ * since_ * since_, travel_);
        since_ += dt;
        const double end = static_cast<double>(v0_) / decel_;
        double distance;
        if (since_ >= end) {
            distance = travel_;
            speed_ = 0;
            phase_ = Phase::Stopped;
        } else {
            distance = std::min<double>(v0_ * since_ - 0.5 * decel_ * since_ * since_, travel_);
            speed_ = static_cast<float>(v0_ - decel_ * since_);
        }
        moved = distance - lastDistance;
        angle_ = WrapDegrees(static_cast<double>(startAngle_) - distance);
    }
    // Boundaries crossed going down from `from` by `moved` degrees.
    if (moved > 0) {
        // Uses the unwrapped end so that crossing 0 counts: from 5, moving 10, the floors are 0
        // and -1, one tick.
        const double top = std::floor(from / kSegmentDegrees);
        const double bottom = std::floor((from - moved) / kSegmentDegrees);
        ticks_ = static_cast<int>(top - bottom);
    }
}

}  // namespace pellix
