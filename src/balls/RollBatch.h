#pragma once
// The drawn balls' roll, gathered over one board step and turned into their visuals' rotations
// together once the chains have moved. Each roll is a long chain of dependent arithmetic (a root,
// a division, two sine series, a quaternion product); one ball at a time the processor waits on
// it, side by side in small batches it works on several balls at once. The result is the same as
// rolling every ball where it moved: each ball's roll depends only on its own motion and its own
// orientation so far.
#include <cstddef>
#include <vector>

#include "balls/Ball.h"
#include "engine/core/Vector3.h"

namespace pellix {

class RollBatch {
public:
    // Starts gathering (the board's step); room for `capacity` rolls is made here once, never
    // while gathering. Rolls beyond it are done on the spot.
    void Open(std::size_t capacity);
    bool open() const { return open_; }
    // Defers the roll of `ball` (on this batch's board, placed through local values) by its
    // frame's velocity `v`. False when nothing is gathering or there is no room: the caller
    // rolls it now.
    bool Add(Ball* ball, const engine::Vector3& v) {
        if (!open_ || count_ == balls_.size()) return false;
        ball->rollSlot = static_cast<int>(count_);
        balls_[count_] = ball;
        velocity_[count_] = v;
        ++count_;
        return true;
    }
    // Rolls `ball` now if it is waiting: before anything else turns or re-parents its visual,
    // or rolls it again, so its rotations keep their order.
    void Settle(Ball* ball);
    // Rolls everything gathered and stops gathering.
    void Finish();
    std::size_t pending() const { return count_; }
    // Rolls done side by side so far.
    std::size_t batched() const { return batched_; }
    // Off: every roll is done where its ball moves, as the scalar reference the batch is
    // checked against.
    bool enabled = true;

    // Balls rolled side by side: eight SSE2 (or WebAssembly SIMD) vectors of four, enough for
    // the processor to overlap many balls' long chains of arithmetic.
    static constexpr int kLanes = 32;

private:
    void RollLanes(const std::size_t* slots, int n, float diameter);

    std::vector<Ball*> balls_;  // nullptr: settled early
    std::vector<engine::Vector3> velocity_;
    std::size_t count_ = 0;
    std::size_t batched_ = 0;
    bool open_ = false;
};

// Gathers the rolls of one step: opened on construction, finished when it goes out of scope.
class RollBatchScope {
public:
    // A scope inside another leaves the gathering to the outer one.
    RollBatchScope(RollBatch& batch, std::size_t capacity) : batch_(batch), owner_(!batch.open()) {
        if (owner_) batch_.Open(capacity);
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
