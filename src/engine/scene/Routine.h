#pragma once
// Multi-frame routines as C++20 coroutines:
//
//   Routine Blink(int times) {
//       for (int i = 0; i < times; ++i) {
//           co_await WaitSeconds(0.5f);   // scaled frame time
//           co_await NextFrame();
//           co_await WaitUntil([this] { return ready; });
//           co_await FadeOut();           // another Routine, run to its end
//       }
//   }
//   behaviour->StartRoutine(Blink(3));
//
// A started routine runs at once up to its first wait, then advances at most once per frame,
// after every Update, in the order the routines were started. Every wait lasts at least until
// the next frame. Stopping it, destroying or deactivating its owner, or unloading the owner's
// scene ends it: the coroutine frames are destroyed (their locals' destructors run).
//
// Coroutine lambdas must not capture: the lambda object is gone once the routine suspends. Use a
// member function, pass values as parameters, or hand the lambda itself to StartRoutine, which
// keeps it alive for the routine's whole run.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace pellix::engine {

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Predicate };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    bool negate = false;
    // Frame in which the wait began; a wait is never over in that same frame.
    uint64_t frame = 0;
    // Seconds: the scaled time at which it is over.
    double until = 0.0;
    bool (*predicate)(void*) = nullptr;
    void* context = nullptr;
};

uint64_t RoutineFrameNow();
double RoutineTimeNow();

}  // namespace detail

// [[nodiscard]]: a routine that is made but neither started nor awaited never runs.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // The outermost routine of a nest (itself when not awaited by another routine).
        promise_type* root = this;
        // The routine awaiting this one, if any.
        Handle parent{};
        // Root only: the innermost routine of the nest, the one to resume.
        Handle leaf{};
        // Root only: what the leaf is waiting for.
        detail::RoutineWait wait;
        std::exception_ptr error;
    };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle awaiting) noexcept {
            promise_type& p = child.promise();
            p.parent = awaiting;
            p.root = awaiting.promise().root;
            p.root->leaf = child;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };

    Routine() = default;
    explicit Routine(Handle h) noexcept : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const noexcept { return static_cast<bool>(h_); }
    // Awaiting a routine runs it to its end inside the awaiting one (rethrowing its exception).
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{h_}; }
    // Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() noexcept { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Identifies a started routine for StopRoutine; 0 is "none" (a routine that ended at once).
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

// Resumes in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the first routine step at which `seconds` of scaled time have passed since the
// wait began (within float rounding; 0 or less waits one frame).
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

namespace detail {
void SetPredicateWait(Routine::Handle h, bool (*fn)(void*), void* ctx, bool negate) noexcept;
}

// Resumes in the first routine step (from the next frame on) at which pred() is true.
template <class F>
struct WaitUntil {
    F pred;
    explicit WaitUntil(F p) : pred(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        detail::SetPredicateWait(h, &Call, this, false);
    }
    void await_resume() const noexcept {}
    static bool Call(void* self) {
        return static_cast<bool>(static_cast<WaitUntil*>(self)->pred());
    }
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Resumes in the first routine step (from the next frame on) at which pred() is false.
template <class F>
struct WaitWhile {
    F pred;
    explicit WaitWhile(F p) : pred(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        detail::SetPredicateWait(h, &Call, this, true);
    }
    void await_resume() const noexcept {}
    static bool Call(void* self) {
        return static_cast<bool>(static_cast<WaitWhile*>(self)->pred());
    }
};
template <class F>
WaitWhile(F) -> WaitWhile<F>;

namespace detail {
// Keeps a routine-making callable alive inside the routine it makes.
template <class F>
Routine HoldAndRun(F f) {
    co_await f();
}
}  // namespace detail

template <class F>
concept RoutineMaker = std::is_invocable_r_v < Routine,
        std::decay_t<F>
& > ;

}  // namespace pellix::engine
