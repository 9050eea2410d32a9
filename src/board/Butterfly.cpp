/*
 * Animates a butterfly's wings by swinging the phase t back and forth on each Update and turning
 * it into wing width. Flap has to come first, since Step does nothing until isFlapping is set.
 */
#include "board/Butterfly.h"

#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace pellix {

void Butterfly::Flap() {
    if (isFlapping) return;
    isFlapping = true;
    // Sizes are taken once, because a later Flap could otherwise record wings that Step has
    // already narrowed.
    if (!sizesTaken_) {
        for (int i = 0; i < 2; ++i) {
            if (wings[i] != nullptr) initialSize_[i] = wings[i]->sizeDelta;
        }
        sizesTaken_ = true;
    }
    if (bodyTrans != nullptr) StartRoutine(VarySpeed());
}

engine::Routine Butterfly::VarySpeed() {
    while (isFlapping) {
        speedFlap = engine::Random::Range(0.1f, 3.0f);
        // The faster the flapping, the shorter it lasts: speed 2.5 holds for 0.5 s, speed 0.5 for
        // 2.5 s.
        co_await engine::WaitSeconds(3.0f - speedFlap);
    }
}

void Butterfly::Update() {
    Step(engine::Time::deltaTime());
}

void Butterfly::Step(float dt) {
    if (!isFlapping) return;
    if (rising) {
        t += speedFlap * dt;
        if (t > kHigh) {
            t = kHigh;
            rising = false;
        }
    } else {
        t -= speedFlap * dt;
        if (t < kLow) {
            t = kLow;
            rising = true;
        }
    }
    if (bodyTrans == nullptr) {
        for (int i = 0; i < 2; ++i) {
            if (wings[i] != nullptr) {
                wings[i]->sizeDelta = engine::Vector2(initialSize_[i].x * t, initialSize_[i].y);
            }
        }
        return;
    }
    // At t = 0.35 the angle is 58.5 degrees and the width about 0.52; at t = 1 the wing has its
    // full width.
    wingAngle = (1.0f - t) * 90.0f;
    const float shown = std::cos(wingAngle * 3.1415927f / 180.0f);
    for (int i = 0; i < 2; ++i) {
        if (wingTrans[i] == nullptr) continue;
        engine::Vector3 s = wingTrans[i]->localScale();
        s.x = shown;
        wingTrans[i]->SetLocalScale(s);
    }
}

}  // namespace pellix
