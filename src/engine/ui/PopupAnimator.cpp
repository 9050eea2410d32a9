#include "engine/ui/PopupAnimator.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace pellix::engine {

void PopupAnimator::Apply(float t) {
    t_ = std::clamp(t, 0.0f, 1.0f);
    if (backdrop) backdrop->color.a = backdropOpacity * t_;
    if (panel) {
        const float s = t_ >= 1.0f ? 1.0f : curve.Evaluate(t_);
        panel->SetLocalScale({s, s, 1});
    }
}

void PopupAnimator::Open(float duration) {
    StopRoutine(running_);
    onClosed_ = {};
    running_ = StartRoutine(Run(duration, true));
}

void PopupAnimator::Close(float duration, std::function<void()> onClosed) {
    StopRoutine(running_);
    onClosed_ = std::move(onClosed);
    running_ = StartRoutine(Run(duration, false));
}

Routine PopupAnimator::Run(float duration, bool opening) {
    animating_ = true;
    float t = opening ? 0.0f : t_;
    Apply(t);
    const float rate = duration > 0 ? 1.0f / duration : 1e9f;
    while (opening ? t < 1.0f : t > 0.0f) {
        co_await NextFrame();
        t += (opening ? 1.0f : -1.0f) * Time::deltaTime() * rate;
        Apply(t);
    }
    animating_ = false;
    if (!opening && onClosed_) {
        auto done = std::move(onClosed_);
        onClosed_ = {};
        done();
    }
}

}  // namespace pellix::engine
