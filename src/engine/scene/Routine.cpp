/*
 * Records what a suspended routine waits for, and returns control to the awaiting routine when a
 * nested one ends. Waits are stored in the root promise of the nest, whatever the depth, next to
 * the leaf handle to resume.
 */
#include "engine/scene/Routine.h"

#include "engine/core/Time.h"

namespace pellix::engine {

// Returning the parent's handle resumes it at once, within the same step. leaf moves up first, so
// that the parent's next wait resumes the parent and not the finished child. Without a parent, the
// no-op handle gives control back to the resumer.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        p.root->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

namespace detail {

uint64_t RoutineFrameNow() {
    return Time::frameCount();
}
double RoutineTimeNow() {
    return Time::timeAsDouble();
}

void SetPredicateWait(Routine::Handle h, bool (*fn)(void*), void* ctx, bool negate) noexcept {
    RoutineWait& w = h.promise().root->wait;
    w.kind = WaitKind::Predicate;
    w.frame = RoutineFrameNow();
    w.predicate = fn;
    w.context = ctx;
    w.negate = negate;
}

}  // namespace detail

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    detail::RoutineWait& w = h.promise().root->wait;
    w.kind = detail::WaitKind::NextFrame;
    w.frame = detail::RoutineFrameNow();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    detail::RoutineWait& w = h.promise().root->wait;
    w.kind = detail::WaitKind::Seconds;
    w.frame = detail::RoutineFrameNow();
    // Added in double: a 0.5 second wait begun at 10.0 is over at 10.5.
    w.until = detail::RoutineTimeNow() + static_cast<double>(seconds);
}

}  // namespace pellix::engine
