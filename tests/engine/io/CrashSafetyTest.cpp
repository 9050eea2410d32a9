// The game may be killed at any moment (the phone's memory manager does not ask). These tests
// kill a child process that keeps saving, at random moments, and check what it leaves on disk.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "TempFolder.h"
#include "engine/io/Files.h"
#include "engine/io/SqlitePreferenceStore.h"

using namespace pellix::engine;
using pellix::test::TempFolder;
namespace fs = std::filesystem;

namespace {

uint32_t Seed() {
    if (const char* text = std::getenv("PELLIX_CRASH_SEED")) {
        return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    }
    return 20261223u;
}

// Padding of a varying length, so writes span one page or many and a torn one would show.
std::string Padding(int64_t counter) {
    return std::string(static_cast<size_t>(counter * 7919 % 24000),
                       static_cast<char>('a' + counter % 26));
}

std::string PlayerRecord(int64_t counter) {
    nlohmann::ordered_json record;
    record["level"] = counter;
    record["coins"] = counter * 3;
    record["pad"] = Padding(counter);
    return record.dump();
}

std::string FileContents(int64_t counter) {
    return "counter " + std::to_string(counter) + "\n" + Padding(counter) + "\nend " +
           std::to_string(counter) + "\n";
}

struct RoundResult {
    bool childFailed = false;  // the child exited on its own: it could not write
    bool reported = false;     // at least one write was reported as committed this round
    int64_t lastReported = 0;
};

// Forks a child that calls `saveNext(counter)` for counter = first, first + 1, ... and, after each
// one returned (the write is committed), reports the counter through a pipe. Kills it with SIGKILL
// after `runFor` and collects every report it made before dying. Meanwhile the parent calls
// `whileRunning` every few milliseconds, to look at the files as another reader would.
RoundResult RunAndKill(int64_t first, std::chrono::microseconds runFor,
                       const std::function<bool(int64_t)>& saveNext,
                       const std::function<void()>& whileRunning) {
    RoundResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The child: no test macros, no return into the test framework.
        close(fds[0]);
        for (int64_t counter = first;; ++counter) {
            if (!saveNext(counter)) _exit(3);
            if (write(fds[1], &counter, sizeof counter) != sizeof counter) _exit(4);
        }
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        ADD_FAILURE() << "fork failed";
        return result;
    }

    // Read the reports while the child runs so a full pipe never holds it up.
    auto readReports = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        int64_t buffer[512];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(int64_t)); ++i) {
            result.reported = true;
            result.lastReported = buffer[i];
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + runFor;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        readReports(static_cast<int>(std::clamp<int64_t>(left.count(), 0, 3)));
        whileRunning();
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    result.childFailed = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // 8-byte writes to a pipe are never split, so what is left is whole reports.
    while (readReports(0)) {
    }
    close(fds[0]);
    return result;
}

}  // namespace

TEST(CrashSafety, KilledWhileSavingThePlayerRecord) {
    const uint32_t seed = Seed();
    SCOPED_TRACE("PELLIX_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    TempFolder folder;
    const fs::path file = folder / SqlitePreferenceStore::kFileName;

    int64_t committed = 0;  // the counter stored after the previous round
    int roundsWithWrites = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Early rounds also hit the child while it is still opening (and recovering) the store.
        auto runFor = std::chrono::microseconds(
            std::uniform_int_distribution<int>(round < 3 ? 0 : 2000, 80000)(random));
        // The store is opened by the child on its first save: an open connection is never
        // carried across fork.
        auto save = [&file,
                     store = std::shared_ptr<SqlitePreferenceStore>()](int64_t counter) mutable {
            if (!store) {
                store = SqlitePreferenceStore::Open(file).store;
                if (!store) return false;
            }
            return store->SetString("playerdata", PlayerRecord(counter));
        };
        // A second reader (pellix --dump-prefs) beside the running game sees a whole record.
        bool seen = committed > 0;
        auto look = [&file, &seen] {
            SqlitePreferenceStore::Options readOnly;
            readOnly.readOnly = true;
            SqlitePreferenceStore::OpenResult reader = SqlitePreferenceStore::Open(file, readOnly);
            if (!reader.store) return;  // not created yet
            // Once written, the record never goes missing, not even for a moment.
            if (!reader.store->HasKey("playerdata")) {
                EXPECT_FALSE(seen) << "the record went missing";
                return;
            }
            seen = true;
            std::string text = reader.store->GetString("playerdata");
            ASSERT_TRUE(nlohmann::json::accept(text));
            EXPECT_EQ(text, PlayerRecord(nlohmann::json::parse(text).at("level").get<int64_t>()));
        };
        RoundResult r = RunAndKill(committed + 1, runFor, save, look);
        ASSERT_FALSE(r.childFailed) << "the child could not write";

        SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        EXPECT_EQ(opened.notice, "") << "the store was found broken";
        const int64_t expected = r.reported ? r.lastReported : committed;
        if (!opened.store->HasKey("playerdata")) {
            // Nothing ever committed: only possible before the first report of the first round.
            ASSERT_EQ(expected, 0);
            EXPECT_TRUE(opened.store->Entries().empty());
            continue;
        }
        const std::string text = opened.store->GetString("playerdata");
        ASSERT_TRUE(nlohmann::json::accept(text)) << "stored record is not valid JSON";
        const int64_t stored = nlohmann::json::parse(text).at("level").get<int64_t>();
        // The last reported write is on disk; the one the child was in when it died may be too.
        EXPECT_TRUE(stored == expected || stored == expected + 1)
            << "stored " << stored << ", last committed " << expected;
        EXPECT_EQ(text, PlayerRecord(stored));
        committed = stored;
        if (r.reported) ++roundsWithWrites;
    }
    EXPECT_GE(roundsWithWrites, 6) << "too few rounds got to write at all";
    EXPECT_GT(committed, 12);
}

// A grant written with its bookkeeping in one step: the balance and the count of grants always
// agree after a kill, so a reward is never given twice nor lost.
TEST(CrashSafety, KilledWhileApplyingAGrantWithItsBookkeeping) {
    const uint32_t seed = Seed();
    SCOPED_TRACE("PELLIX_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed + 1);
    TempFolder folder;
    const fs::path file = folder / SqlitePreferenceStore::kFileName;

    int64_t committed = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto runFor =
            std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 60000)(random));
        auto grant = [&file,
                      store = std::shared_ptr<SqlitePreferenceStore>()](int64_t counter) mutable {
            if (!store) {
                store = SqlitePreferenceStore::Open(file).store;
                if (!store) return false;
            }
            return store->Apply({PreferenceChange::String("playerdata", PlayerRecord(counter)),
                                 PreferenceChange::Int("grants", static_cast<int32_t>(counter))});
        };
        RoundResult r = RunAndKill(committed + 1, runFor, grant, [] {});
        ASSERT_FALSE(r.childFailed) << "the child could not write";

        SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        if (!opened.store->HasKey("playerdata")) {
            EXPECT_FALSE(opened.store->HasKey("grants"));
            ASSERT_FALSE(r.reported);
            continue;
        }
        const std::string text = opened.store->GetString("playerdata");
        ASSERT_TRUE(nlohmann::json::accept(text));
        const int64_t level = nlohmann::json::parse(text).at("level").get<int64_t>();
        EXPECT_EQ(opened.store->GetInt("grants"), level) << "record and count disagree";
        const int64_t expected = r.reported ? r.lastReported : committed;
        EXPECT_TRUE(level == expected || level == expected + 1)
            << "stored " << level << ", last committed " << expected;
        committed = level;
    }
    EXPECT_GT(committed, 10);
}

TEST(CrashSafety, KilledWhileWritingAWholeFile) {
    const uint32_t seed = Seed() + 1;
    SCOPED_TRACE("PELLIX_CRASH_SEED+1=" + std::to_string(seed));
    std::mt19937 random(seed);
    TempFolder folder;
    const fs::path file = folder / "level.json";
    ASSERT_TRUE(Files::WriteAllAtomic(file, FileContents(0)));

    int64_t committed = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto runFor =
            std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 40000)(random));
        auto save = [&file](int64_t counter) {
            return Files::WriteAllAtomic(file, FileContents(counter));
        };
        // Readers never see a partly written file either.
        auto look = [&file] {
            std::optional<std::string> text = Files::ReadText(file);
            ASSERT_TRUE(text.has_value());
            ASSERT_GT(text->size(), 8u);
            EXPECT_EQ(*text, FileContents(std::strtoll(text->c_str() + 8, nullptr, 10)));
        };
        RoundResult r = RunAndKill(committed + 1, runFor, save, look);
        ASSERT_FALSE(r.childFailed);
        std::optional<std::string> text = Files::ReadText(file);
        ASSERT_TRUE(text.has_value());
        const int64_t stored = std::strtoll(text->c_str() + 8, nullptr, 10);
        const int64_t expected = r.reported ? r.lastReported : committed;
        EXPECT_TRUE(stored == expected || stored == expected + 1)
            << "stored " << stored << ", last committed " << expected;
        EXPECT_EQ(*text, FileContents(stored)) << "the file is torn";
        committed = stored;
    }
    // A write cut short leaves at most a hidden temporary file, never a listed one.
    EXPECT_EQ(Files::List(folder.path()), std::vector<std::string>{"level.json"});
}
