#pragma once
// Work that finishes later (a store's answer, a simulated network delay) handed back to the main
// thread. Completions are queued with an optional delay and run by Poll(), which the owner calls
// once per frame on the main thread: game state is only ever touched from there. Post() may be
// called from any thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace pellix::engine {

class CompletionQueue {
public:
    using Completion = std::function<void()>;

    // Runs `completion` at the first Poll() after `delaySeconds` of polled time have passed
    // (0: the next Poll). Completions due in the same Poll run in the order they were posted.
    void Post(Completion completion, double delaySeconds = 0.0);

    // Advances the queue's time by `deltaSeconds` and runs every completion that is due. A
    // completion posted while polling waits for the next Poll, so a chain of completions never
    // runs away within one frame. Returns how many ran.
    size_t Poll(double deltaSeconds);

    size_t PendingCount() const;
    // Drops everything queued (the owner is going away).
    void Clear();

private:
    struct Entry {
        double due = 0.0;
        uint64_t order = 0;
        Completion completion;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    double now_ = 0.0;
    uint64_t nextOrder_ = 0;
};

}  // namespace pellix::engine
