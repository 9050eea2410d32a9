#pragma once
// The daily wheel's motion, apart from its pictures so it can be run on made-up frame times.
// The wheel turns towards decreasing angles at `speed` degrees per second until Stop; from then
// on the angle is a closed form of the time since the stop, distance = v·t − D·t²/2 with
// D = v² / (2 d), held at d once reached. However uneven the frames are, the wheel comes to rest
// exactly d degrees on, inside the drawn segment; summing speed × frame time frame by frame
// would overshoot by up to a frame's travel.
//
// Segment i covers wheel angles [45 i, 45 i + 45); the segment under the pointer is
// floor(angle / 45).
#include <array>
#include <cstdint>

namespace pellix {

class WheelMotion {
public:
    static constexpr int kSegments = 8;
    static constexpr float kSegmentDegrees = 45.0f;
    static constexpr float kStartSpeed = 270.0f;
    static constexpr float kMinTravel = 280.0f;  // degrees after the stop, at least
    static constexpr float kJitterShare = 0.8f;  // of half a segment: the rest stays inside

    enum class Phase { Spinning, Stopping, Stopped };

    // The drawn segment: a = draw in [0, total) (total = sum of weights); the first segment
    // whose running sum exceeds a. Negative weights count as 0; -1 when every weight is 0 (no
    // segment may be paid).
    static int DrawSegment(const std::array<int32_t, kSegments>& weights, int32_t a);
    static int64_t TotalWeight(const std::array<int32_t, kSegments>& weights);

    // Advances by one frame of `dt` seconds (negative counts as 0).
    void Step(float dt);
    // Starts the slow-down onto `segment` (0..7), `jitter` in [-22.5, 22.5] placing the rest
    // within the segment. Ignored unless spinning.
    void Stop(int segment, float jitter);

    float angle() const { return angle_; }  // [0, 360)
    float speed() const { return speed_; }
    Phase phase() const { return phase_; }
    bool stopped() const { return phase_ == Phase::Stopped; }
    int target() const { return target_; }
    float travel() const { return travel_; }  // d of the slow-down
    // The segment under the pointer now.
    int SegmentUnderPointer() const;
    // Segment boundaries passed in the last Step (for the ticks).
    int ticksLastStep() const { return ticks_; }

    void SetAngle(float degrees);

private:
    float angle_ = 0;
    float speed_ = kStartSpeed;
    Phase phase_ = Phase::Spinning;
    int target_ = -1;
    // The slow-down: start angle, start speed, deceleration, distance, time since the stop.
    float startAngle_ = 0, v0_ = 0, decel_ = 0, travel_ = 0;
    double since_ = 0;
    int ticks_ = 0;
};

// An angle in [0, 360).
float WrapDegrees(double degrees);

}  // namespace pellix
