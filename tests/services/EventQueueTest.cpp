#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/EventQueue.h"
#include "services/TempDir.h"

using namespace Nimbrel;
using services_test::TempDir;

namespace {
constexpr int64_t kDay = 86'400'000;
}

TEST(EventQueue, KeepsEventsAcrossReopenInOrderPerSink) {
    TempDir dir;
    const std::string path = dir.path + "/analytics.db";
    {
        EventQueue q;
        ASSERT_TRUE(q.Open(path));
        EXPECT_TRUE(q.Enqueue("a", "id1", "p1", 1));
        EXPECT_TRUE(q.Enqueue("b", "id2", "p2", 2));
        EXPECT_TRUE(q.Enqueue("a", "id3", "p3", 3));
        q.Enqueue("a", "id1", "again", 4);  // an id is kept once
        q.SetMeta("install_id", "u1");
    }
    EventQueue q;
    ASSERT_TRUE(q.Open(path));
    auto a = q.Peek("a", 10);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].eventId, "id1");
    EXPECT_EQ(a[0].payload, "p1");
    EXPECT_EQ(a[1].eventId, "id3");
    EXPECT_EQ(q.Count("b"), 1u);
    EXPECT_EQ(q.GetMeta("install_id"), "u1");
    EXPECT_TRUE(q.Remove({a[0].seq}));
    EXPECT_EQ(q.Count(), 2u);
    q.CountAttempt({a[1].seq}, 2);
    EXPECT_EQ(q.Peek("a", 10).at(0).attempts, 1);
    q.CountAttempt({a[1].seq}, 2);
    EXPECT_EQ(q.Count("a"), 0u);
}

TEST(EventQueue, AnOfflineWeekIsKeptOlderAndExcessEventsAreNot) {
    TempDir dir;
    EventQueue q;
    ASSERT_TRUE(q.Open(dir.path + "/analytics.db"));
    const int64_t now = 100 * kDay;
    q.Enqueue("a", "old", "x", now - 31 * kDay);
    for (int i = 0; i < 5; ++i)
        q.Enqueue("a", "week" + std::to_string(i), "x", now - 7 * kDay + i);
    q.Trim(now, 30 * kDay, 3);
    auto left = q.Peek("a", 10);
    ASSERT_EQ(left.size(), 3u);  // the newest three of the week
    EXPECT_EQ(left[0].eventId, "week2");
    EXPECT_EQ(left[2].eventId, "week4");
}

TEST(EventQueue, AnUnreadableFileIsKeptAsideAndANewQueueStarts) {
    TempDir dir;
    const std::string path = dir.path + "/analytics.db";
    std::ofstream(path) << std::string(8192, 'Z');
    EventQueue q;
    ASSERT_TRUE(q.Open(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".unreadable"));
    EXPECT_TRUE(q.Enqueue("a", "id", "p", 0));
    EXPECT_EQ(q.Count(), 1u);
}

TEST(EventQueue, NoFolderMeansNoQueueAndNoCrash) {
    EventQueue q;
    EXPECT_FALSE(q.Open("/nonexistent-folder/x/analytics.db"));
    EXPECT_FALSE(q.Enqueue("a", "id", "p", 0));
    EXPECT_TRUE(q.Peek("a", 5).empty());
    EXPECT_EQ(q.Count(), 0u);
}

// Killed while writing: every event whose write had returned is there afterwards, and the file
// still opens as a queue.
TEST(EventQueueCrash, EventsWrittenBeforeAKillSurviveIt) {
    TempDir dir;
    const std::string path = dir.path + "/analytics.db";
    int fromChild[2];
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fromChild[0]);
        EventQueue q;
        if (!q.Open(path)) _exit(3);
        for (int i = 0;; ++i) {
            if (!q.Enqueue("a", "id" + std::to_string(i), std::string(200, 'p'), i)) _exit(4);
            if (write(fromChild[1], &i, sizeof i) != sizeof i) _exit(5);
        }
    }
    close(fromChild[1]);
    int last = -1, n = 0;
    while (n < 300 && read(fromChild[0], &last, sizeof last) == sizeof last)
        ++n;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fromChild[0]);
    ASSERT_EQ(n, 300);

    EventQueue q;
    ASSERT_TRUE(q.Open(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
    const auto events = q.Peek("a", 100000);
    ASSERT_GE(events.size(), size_t(last + 1));
    for (int i = 0; i <= last; ++i)
        EXPECT_EQ(events[size_t(i)].eventId, "id" + std::to_string(i));
}
