#pragma once
// The drawn balls' roll, gathered as the chains move and turned into their visuals' rotations a
// group at a time. Each roll is a long chain of dependent arithmetic (a root, a division, two sine
// series, a quaternion product); one ball at a time the processor waits on it, side by side in
// small batches it works on several balls at once. The result is the same as rolling every ball
// where it moved: each ball's roll depends only on its own motion and its own orientation so far.
// Whatever is still waiting when the board's step ends is done then, before anything draws.
#include <cstddef>

#include "balls/Ball.h"
#include "engine/core/Vector3.h"

namespace pellix {

class RollBatch {
public:
    // Starts gathering (the board's step). Nothing is made here or later: a batch holds one
    // group of balls, done as soon as it is full, while those balls are still in the cache.
    void Open();
    bool open() const { return open_; }
    // Defers the roll of `ball` (on this batch's board, placed through local values, its
    // velocity for this frame set). False when nothing is gathering: the caller rolls it now.
    bool Add(Ball* ball) {
        if (!open_) return false;
        ball->rollSlot = count_;
        balls_[count_] = ball;
        if (++count_ == kLanes) Flush();
        return true;
    }
    // Rolls `ball` now if it is waiting: before anything else turns or re-parents its visual,
    // or rolls it again, so its rotations keep their order.
    void Settle(Ball* ball);
    // Rolls everything gathered and stops gathering.
    void Finish();
    std::size_t pending() const { return static_cast<std::size_t>(count_); }
    // Rolls done side by side so far.
    std::size_t batched() const { return batched_; }
    // Off: every roll is done where its ball moves, as the scalar reference the batch is
    // checked against.
    bool enabled = true;

    // Balls rolled side by side: eight SSE2 (or WebAssembly SIMD) vectors of four, enough for
    // the processor to overlap many balls' long chains of arithmetic.
    static constexpr int kLanes = 32;

private:
    void Flush();
    void RollLanes(Ball* const* balls, int n);

    Ball* balls_[kLanes] = {};  // the group so far; nullptr: settled early
    int count_ = 0;
    int holes_ = 0;  // entries of the group emptied by Settle
    std::size_t batched_ = 0;
    bool open_ = false;
};

// Gathers the rolls of one step: opened on construction, finished when it goes out of scope.
class RollBatchScope {
public:
    // Gathers only when `gather` (a board nobody draws has no roll to gather). A scope inside
    // another leaves the gathering to the outer one.
    RollBatchScope(RollBatch& batch, bool gather) : batch_(batch), owner_(gather && !batch.open()) {
        if (owner_) batch_.Open();
    }
    ~RollBatchScope() {
        if (owner_) batch_.Finish();
    }
    RollBatchScope(const RollBatchScope&) = delete;
    RollBatchScope& operator=(const RollBatchScope&) = delete;

private:
    RollBatch& batch_;
    bool owner_;
};

}  // namespace pellix
