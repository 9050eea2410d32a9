// Peak memory of the game drawing offscreen at phone size (540 x 1170), each place in a fresh
// process so one place's peak does not hide another's: a bare offscreen screen presenting
// frames (the yardstick), the home screen with the Tiger loaded from its cached bundle, and a
// board with the Tiger riding the shooter (reached from that home screen). The figure is the
// child's VmHWM from /proc/self/status, reported as the counter peak_rss (bytes) and in MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "app/Boot.h"
#include "app/GameBoardServices.h"
#include "app/GameWindow.h"
#include "board/Shooter.h"
#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "menu/MenuManager.h"
#include "services/gdpr/GDPRConsent.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

// kB of the "VmHWM:" line (the process's peak resident set); 0 when unreadable.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

enum class Place { BareScreen, Home, Board };

// In the child: the run, then its peak in kB (negative: the run failed).
long RunPlace(Place place) {
    if (place == Place::BareScreen) {
        engine::PlatformOptions po;
        po.offscreen = true;
        std::unique_ptr<engine::Platform> platform = app::OpenScreen(po);
        if (!platform) return -1;
        platform->Install();
        platform->RunFrames(120, 1.0f / 60.0f, [](int64_t) { return true; });
        platform->Uninstall();
        return PeakKb();
    }
    static GameSettings settings;
    DesignerData::LoadGameSettings(settings);  // with the levels the board plays
    settings.levelsToUnlockNewAnimal = 10;
    StaticData::InstallGameSettings(&settings);
    engine::Localization::Get().LoadDefault();
    static engine::ManualClock clock{1'748'606'400.0};
    clock.SetFollowFrames(true);
    engine::Clock::Install(&clock);
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    Nimbrel::GDPRConsent::RecordConsent();
    engine::Preferences::Get().SetInt(MenuManager::kHasMetaKey, 1);
    PlayerData pd;
    pd.level = 12;
    pd.lives = 5;
    pd.currentAnimal = 1;
    pd.chosenAnimal = 1;
    pd.lastDaily = SaveManager::LocalDayOfYear();  // no wheel, no offers over the screen
    pd.purchases = {"pellix.pack.starter"};
    SaveManager::playerData = pd;
    SaveManager::SavePlayerData();

    const fs::path data = fs::temp_directory_path() / ("pellix-rss-" + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(data / "animals", ec);
    fs::copy_file(fs::path(PELLIX_BUNDLE_DIR) / "tiger", data / "animals" / "tiger", ec);
    if (ec) return -2;

    app::GameBoardServices services;
    GameWindowOptions o;
    o.offscreen = true;
    o.withAudio = false;
    o.dataFolder = data.string();
    o.assetBaseUrl = "http://127.0.0.1:9/";  // nothing to fetch: the Tiger is cached
    o.boardServices = &services;
    o.frames = 1200;
    const bool board = place == Place::Board;
    bool riding = false;
    o.afterFrame = [board, &riding](int f) {
        if (board && f == 120) engine::SceneManager::LoadScene("Board");
        if (Shooter::instance != nullptr && Shooter::instance->HasAnimal()) riding = true;
        return f >= (board ? 600 : 300);
    };
    const int rc = RunGameWindow(o);
    if (board && !riding) return -5;  // no board, or the Tiger did not ride it
    const long peak = PeakKb();
    fs::remove_all(data, ec);
    return rc == 0 ? peak : -3;
}

void Measure(benchmark::State& state, Place place) {
    long peakKb = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        // Whatever the reporter has buffered is written once, by this process.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // The game's console lines (the next animal's download refused, offline) are noise
            // here, and the reporter's output (JSON for the ratio script) must stay clean.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const long kb = RunPlace(place);
            [[maybe_unused]] ssize_t n = write(fds[1], &kb, sizeof kb);
            _exit(0);
        }
        close(fds[1]);
        long kb = -4;
        if (pid < 0 || read(fds[0], &kb, sizeof kb) != ssize_t(sizeof kb)) kb = -4;
        close(fds[0]);
        if (pid > 0) waitpid(pid, nullptr, 0);
        if (kb <= 0) {
            state.SkipWithError(("the run failed (" + std::to_string(kb) + ")").c_str());
            return;
        }
        peakKb = kb;
    }
    state.counters["peak_rss"] = double(peakKb) * 1024.0;
    state.counters["peak_MiB"] = double(peakKb) / 1024.0;
}

void BM_PeakRssBareScreen(benchmark::State& state) {
    Measure(state, Place::BareScreen);
}
void BM_PeakRssHomeWithTiger(benchmark::State& state) {
    Measure(state, Place::Home);
}
void BM_PeakRssBoardWithTiger(benchmark::State& state) {
    Measure(state, Place::Board);
}
// A game run takes seconds, past any minimum time: one iteration each.
BENCHMARK(BM_PeakRssBareScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakRssHomeWithTiger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakRssBoardWithTiger)->Unit(benchmark::kMillisecond);

}  // namespace
