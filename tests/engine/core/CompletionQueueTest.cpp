// Completions handed back to the main thread: run when due, in order, never within the poll that
// posted them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/CompletionQueue.h"

using pellix::engine::CompletionQueue;

TEST(CompletionQueue, RunsWhatIsDueInOrderAndChainsOnTheNextPoll) {
    CompletionQueue q;
    std::vector<std::string> ran;
    // Posted first but due last, so it must not hold up the two behind it.
    q.Post([&] { ran.push_back("late"); }, 0.5);
    q.Post([&] { ran.push_back("first"); });
    q.Post([&] {
        ran.push_back("second");
        q.Post([&] { ran.push_back("chained"); });
    });
    // Only the two due now count; "chained", posted during this poll, waits for the next.
    EXPECT_EQ(q.Poll(0.1), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(q.Poll(0.1), 1u);
    EXPECT_EQ(ran.back(), "chained");
    EXPECT_EQ(q.Poll(0.25), 0u) << "0.45 s polled of 0.5";
    // The polled times add up: 0.1 + 0.1 + 0.25 + 0.05 reaches the 0.5 delay.
    EXPECT_EQ(q.Poll(0.05), 1u);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(q.PendingCount(), 0u);
}

TEST(CompletionQueue, PostedFromAnotherThreadRunsOnThePollingOne) {
    CompletionQueue q;
    std::thread::id ranOn;
    // Joining first guarantees that the post is in the queue before Poll looks.
    std::thread([&] { q.Post([&] { ranOn = std::this_thread::get_id(); }); }).join();
    EXPECT_EQ(q.Poll(0), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    q.Post([] {});
    q.Clear();
    // Cleared work is dropped, not run late.
    EXPECT_EQ(q.Poll(1), 0u);
}
