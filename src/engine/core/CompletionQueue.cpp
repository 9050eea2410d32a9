/*
 * Holds callbacks until their due time on a clock that moves only in Poll. The mutex guards the
 * entries, the time and the order counter, while the callbacks themselves run with it released.
 */
#include "engine/core/CompletionQueue.h"

#include <algorithm>

namespace pellix::engine {

void CompletionQueue::Post(Completion completion, double delaySeconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(
        Entry{now_ + std::max(delaySeconds, 0.0), nextOrder_++, std::move(completion)});
}

size_t CompletionQueue::Poll(double deltaSeconds) {
    std::vector<Entry> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (deltaSeconds > 0.0) now_ += deltaSeconds;
        // Moves waiting entries to the front, leaving the due ones as a tail that can be cut off
        // in one piece.
        auto split = std::stable_partition(entries_.begin(), entries_.end(),
                                           [this](const Entry& e) { return e.due > now_; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
        entries_.erase(split, entries_.end());
    }
    // An earlier due time runs first even if posted later; the order number settles ties.
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Run outside the lock: a completion may post the next step.
    for (auto& e : due)
        if (e.completion) e.completion();
    return due.size();
}

size_t CompletionQueue::PendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// A batch that Poll has already taken out is unaffected and still runs to its end.
void CompletionQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace pellix::engine
