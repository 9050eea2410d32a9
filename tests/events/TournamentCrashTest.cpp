// The claim pays the reward and starts the tournament over in one store transaction: a game
// killed at any moment of it has either paid and reset, or done neither. Never both halves apart
// (paid twice at the next claim, or the reward lost).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/SqlitePreferenceStore.h"
#include "engine/io/TempFolder.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "events/tournament/TournamentManager.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kStartCoins = 500;
// Each claim pays exactly this much, so the balance counts the claims: 800 coins means (800 - 500)
// / 100 = 3 of them.
constexpr int32_t kReward = 100;
constexpr int64_t kStart = 1'790'000'000;

// A failing run prints its seed, and setting the variable to it repeats the same kill delays. What
// the child has reached by then still depends on the machine's speed. Text that is not a number
// reads as 0.
uint32_t Seed() {
    if (const char* text = std::getenv("PELLIX_CRASH_SEED"))
        return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return 20261225u;
}

// The child: tournament after tournament, each sent stars k and then claimed, reporting each
// finished step (2k - 1: started, 2k: claimed) through the pipe. Never returns.
[[noreturn]] void PlayTournaments(const fs::path& file, int out) {
    auto opened = engine::SqlitePreferenceStore::Open(file);
    // _exit leaves at once, without the exit handlers the child inherited from the test process.
    // Codes 3, 4 and 5 tell a failed open, pipe write and claim apart in the parent's message.
    if (!opened.store) _exit(3);
    engine::Preferences::Install(std::move(opened.store));
    static GameSettings settings;
    StaticData::InstallGameSettings(&settings);
    static engine::ManualClock clock(static_cast<double>(kStart));
    engine::Clock::Install(&clock);
    TournamentManager::remoteConfig = [](const std::string&) { return std::string(); };
    TournamentManager::designEvent = [](const std::string&, float) {};
    SaveManager::LoadPlayerData();
    auto* m = engine::GameObject::Create("Tournament")->AddComponent<TournamentManager>();
    // A single tier, because the parent's arithmetic needs the same payment from every claim,
    // whatever rank the random bots leave the player.
    m->settings.rewards = {{{"coins", std::to_string(kReward)}}};
    const int64_t length = m->settings.LengthSeconds();
    for (int64_t k = 1;; ++k) {
        // The clock only moves forward. With length L, tournament 1 starts at L + 10 and is
        // claimed at 2L + 11; tournament 2 starts at 2L + 20, nine seconds after that claim.
        clock.SetUtc(static_cast<double>(kStart + k * (length + 10)));
        // Sending k stars to tournament k makes the stored score name the tournament, which is how
        // the parent later tells where the child was.
        m->SendStars(static_cast<int32_t>(k));
        int64_t step = 2 * k - 1;
        // Reported only after the call has returned, so a step read by the parent is one the store
        // must already hold.
        if (write(out, &step, sizeof step) != sizeof step) _exit(4);
        clock.Advance(static_cast<double>(length + 1));
        if (m->Claim().empty()) _exit(5);
        step = 2 * k;
        if (write(out, &step, sizeof step) != sizeof step) _exit(4);
    }
}

}  // namespace

// Each round forks a child that plays on a real SQLite file, kills it after a random delay, then
// reopens the file and works out from score and coins which step was stored. Half a claim shows up
// either as a wrong balance or as a step that does not match the last report.
TEST(TournamentCrash, AKillDuringTheClaimPaysTheRewardExactlyOnce) {
    const uint32_t seed = Seed();
    SCOPED_TRACE("PELLIX_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    int roundsWithClaims = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::TempFolder folder;
        const fs::path file = folder / engine::SqlitePreferenceStore::kFileName;
        {
            // This store is closed at the end of the block, before the fork: an SQLite connection
            // must not be carried into a child process.
            auto opened = engine::SqlitePreferenceStore::Open(file);
            ASSERT_TRUE(opened.store) << opened.error;
            PlayerData p;
            p.level = 30;
            p.coins = kStartCoins;
            p.lives = 5;
            p.lifeTimestamp = 1;
            ASSERT_TRUE(opened.store->SetString("playerdata", p.ToJson()));
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PlayTournaments(file, fds[1]);
        }
        // With the parent's copy of the write end closed, the pipe reaches its end once the child
        // is dead, and drain then returns false.
        close(fds[1]);
        int64_t last = 0;
        // Takes up to 256 waiting steps and keeps the newest: 24 bytes read are three steps, so
        // index 2. False means that nothing came in time or the pipe has ended.
        auto drain = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            int64_t buffer[256];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            last = buffer[n / static_cast<ssize_t>(sizeof(int64_t)) - 1];
            return true;
        };
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 120000)(random));
        // Reading while waiting keeps the pipe from filling up, which would block the child in
        // write instead of letting it go on claiming.
        while (std::chrono::steady_clock::now() < deadline)
            drain(2);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that ended by itself was not killed in mid-play, so the round would prove
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped on its own with " << WEXITSTATUS(status);
        // Steps written just before the kill are still in the pipe and must be counted before the
        // comparison.
        while (drain(0)) {
        }
        close(fds[0]);

        auto opened = engine::SqlitePreferenceStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        PlayerData p;
        ASSERT_TRUE(p.ReadJsonText(opened.store->GetString("playerdata")));
        TournanentData t;
        // The kill may come before the first stars were saved, and then there is no record yet.
        if (opened.store->HasKey("tournamentdata")) {
            ASSERT_TRUE(t.ReadJsonText(opened.store->GetString("tournamentdata")));
        }
        // The step the store holds: tournament k waiting (2k - 1) or claimed (2k).
        int64_t step;
        if (t.score > 0) {
            step = 2 * int64_t{t.score} - 1;
            // Score 3 means that two tournaments are paid: step 5 and 700 coins. A claim that paid
            // without the reset would leave 800 here.
            EXPECT_EQ(p.coins, kStartCoins + kReward * (t.score - 1))
                << "tournament " << t.score << " is waiting for its claim";
        } else {
            ASSERT_EQ((p.coins - kStartCoins) % kReward, 0) << p.coins;
            // With the score back at 0 only the coins tell the step: 700 coins give step 4. A
            // reset without its payment gives a step behind the last report.
            step = 2 * int64_t{(p.coins - kStartCoins) / kReward};
        }
        // The last reported step is on disk; the one the child was in may be too.
        EXPECT_TRUE(step == last || step == last + 1)
            << "stored step " << step << ", last " << last;
        if (last >= 2) ++roundsWithClaims;
    }
    // A round killed during startup passes the checks above without any claim, so half of the
    // rounds must have reported at least one.
    EXPECT_GE(roundsWithClaims, 5) << "too few rounds got to claim at all";
}
