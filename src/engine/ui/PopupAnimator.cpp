/*
 * Moves one progress value between closed and open and turns it into backdrop opacity and panel
 * scale. Open, Bump and Close each stop the running routine and replace its callback, so an
 * interrupted run never reports completion. Run then steps t by frame time through Show.
 */
#include "engine/ui/PopupAnimator.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace pellix::engine {

void PopupAnimator::Apply(float t) {
    Show(t, true);
}

void PopupAnimator::Show(float t, bool backdropToo) {
    t_ = std::clamp(t, 0.0f, 1.0f);
    // During a bump the backdrop keeps its present alpha until t reaches 1. Otherwise alpha
    // follows t: opacity 0.5 at t 0.4 gives 0.2.
    const float alpha = backdropToo || t_ >= 1.0f ? backdropOpacity * (backdropToo ? t_ : 1.0f)
                        : backdrop                ? backdrop->color.a
                                                  : backdropOpacity;
    if (backdrop) backdrop->color.a = alpha;
    const float s = t_ >= 1.0f ? 1.0f : ease ? ease(t_) : curve.Evaluate(t_);
    if (panel) panel->SetLocalScale({s, s, 1});
    if (onApply) onApply(alpha, s);
}

void PopupAnimator::Open(float duration, std::function<void()> onOpened) {
    StopRoutine(running_);
    onDone_ = std::move(onOpened);
    running_ = StartRoutine(Run(duration, Mode::Open));
}

void PopupAnimator::Bump(float duration) {
    StopRoutine(running_);
    onDone_ = {};
    running_ = StartRoutine(Run(duration, Mode::Bump));
}

void PopupAnimator::Close(float duration, std::function<void()> onClosed) {
    StopRoutine(running_);
    onDone_ = std::move(onClosed);
    running_ = StartRoutine(Run(duration, Mode::Close));
}

Routine PopupAnimator::Run(float duration, Mode mode) {
    animating_ = true;
    const bool opening = mode != Mode::Close;
    const bool backdropToo = mode != Mode::Bump;
    // Closing starts from the t last shown, so from 0.4 it takes 0.4 of the duration.
    float t = mode == Mode::Close ? t_ : 0.0f;
    Show(t, backdropToo);
    const float rate = duration > 0 ? 1.0f / duration : 1e9f;
    while (opening ? t < 1.0f : t > 0.0f) {
        co_await NextFrame();
        t += (opening ? 1.0f : -1.0f) * Time::deltaTime() * rate;
        Show(t, backdropToo);
    }
    animating_ = false;
    if (onDone_) {
        // Emptied before the call, since the callback may itself start another run.
        auto done = std::move(onDone_);
        onDone_ = {};
        done();
    }
}

}  // namespace pellix::engine
