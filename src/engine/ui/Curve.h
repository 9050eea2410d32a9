#pragma once
// Designer curves: a value keyframed over time 0-1 with Hermite tangents, the form the popups,
// stars and labels animate with (`bumpUIAC`, `smoothInOutAC`, ...). Outside the first and last
// key the curve holds the end value.
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pellix::engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving this key
};

class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);
    explicit Curve(std::vector<Keyframe> keys);

    // Value at time t; an empty curve is 0 everywhere, a single key is constant.
    float Evaluate(float t) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void AddKey(Keyframe key);

    // Named designer presets. Unknown names give Linear().
    static Curve Linear();       // 0 -> 1, straight
    static Curve SmoothInOut();  // 0 -> 1, flat at both ends
    static Curve SmoothOut();    // 0 -> 1, fast start, flat arrival
    static Curve EaseOutBack();  // 0 -> 1 passing about 1.1 before settling
    static Curve PopIn();        // 0 -> 1 with a bouncy overshoot (about 1.15) and a small dip
    static Curve Bump();         // 0 -> 1.3 -> 1: a label or star popping into place
    static Curve BumpBack();     // 1 -> 1.1 -> 1: a shake of something already shown
    static Curve Gaussian();     // 0 -> 1 -> 0 bell, peak at 0.5
    static Curve Wiggle();       // 0 -> 1 -> -1 -> 0.5 -> 0: a damped shake around zero
    static Curve Smash();        // 0 -> 1 with a hard landing (for a star hitting its marker)
    static Curve Preset(std::string_view name);

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace pellix::engine
