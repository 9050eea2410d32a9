// Render cost of a busy board frame at 540 x 1170 with SDL's software renderer: 300 balls, two
// track meshes, the background and a full UI bar; start-up to the first presented frame and to
// the drawn home screen of the game binary beside a bare SDL program that only opens a window
// and presents once; and the peak memory of the game showing its home screen and a board.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"

extern char** environ;

namespace {

using namespace pellix::engine;

MeshPtr Road(const std::vector<Vector3>& pts) {
    auto mesh = std::make_shared<Mesh>();
    const int n = int(pts.size());
    for (int i = 0; i < n; ++i) {
        const Vector3 t =
            (pts[size_t(std::min(i + 1, n - 1))] - pts[size_t(std::max(i - 1, 0))]).normalized();
        const Vector3 right = Vector3::Cross(Vector3::up(), t);
        const Vector3 a = pts[size_t(i)] - right * 0.15f, b = pts[size_t(i)] + right * 0.15f;
        const Vector3 d{0, 0.1f, 0};
        for (const Vector3& v : {a, b, a - d, b - d, a, b, a - d, b - d})
            mesh->vertices.push_back(v);
        const float f = float(i) / float(n - 1);
        mesh->uv.insert(mesh->uv.end(),
                        {{0, f}, {1, f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    }
    const int V = 8 * n;
    std::vector<int> top, under, side;
    const int m[6] = {0, 8, 1, 1, 8, 9};
    const int s[12] = {4, 6, 14, 12, 4, 14, 5, 15, 7, 13, 15, 5};
    for (int i = 0; i + 1 < n; ++i) {
        const int v = 8 * i;
        for (int j = 0; j < 6; ++j)
            top.push_back((m[j] + v) % V);
        for (int j = 0; j < 6; ++j)
            under.push_back((m[5 - j] + v + 2) % V);
        for (int j = 0; j < 12; ++j)
            side.push_back((s[j] + v) % V);
    }
    mesh->SetTriangles(std::move(top), 0);
    mesh->SetTriangles(std::move(under), 1);
    mesh->SetTriangles(std::move(side), 2);
    mesh->RecalculateBounds();
    return mesh;
}

// A winding track over the whole board, 300 samples.
std::vector<Vector3> Track(float phase) {
    std::vector<Vector3> pts;
    for (int i = 0; i < 300; ++i) {
        const float t = float(i) / 299.0f;
        pts.push_back({2.2f * std::sin(t * 9.0f + phase), 0, -4.5f + 9.0f * t});
    }
    return pts;
}

// Variants: 1 no background, 2 balls not turned, 4 no balls, 8 no UI, 16 no tracks.
int gFlags = 0;
void BuildBoard(int layersPerBall) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->transform()->SetPosition({0, 10, 0});
    camGo->AddComponent<Camera>()->orthographicSize = 5.85f;
    if (SpritePtr bg = (gFlags & 1) ? nullptr : Resources::LoadSprite("Backgrounds/0")) {
        GameObject* go = GameObject::Create("Background");
        go->transform()->SetPosition({0, -10, 0});
        go->transform()->SetRotation(Quaternion::Euler(0, 0, 0));
        go->AddComponent<SpriteRenderer>()->sprite = bg;
    }
    std::vector<Vector3> tracks[2] = {Track(0), Track(1.7f)};
    for (auto& t : tracks) {
        if (gFlags & 16) break;
        GameObject* road = GameObject::Create("Road");
        road->transform()->SetPosition({0, -1, 0});
        auto* mr = road->AddComponent<MeshRenderer>();
        mr->mesh = Road(t);
        for (int k = 0; k < 3; ++k) {
            auto mat = std::make_shared<Material>();
            mat->color = Color(0.85f, 0.72f, 0.5f, 1);
            mr->materials.push_back(mat);
        }
    }
    const char* layers[4] = {"Balls/Shadow", "Balls/RedBase", "Balls/InnerShadow", "Balls/Shine"};
    for (int i = 0; i < ((gFlags & 4) ? 0 : 300); ++i) {
        const auto& t = tracks[i % 2];
        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition(t[size_t((i / 2) * 2 % 300)]);
        ball->transform()->SetRotation(
            Quaternion::Euler(0, (gFlags & 2) ? 0.0f : float(i * 13), 0));
        ball->transform()->SetLocalScale({0.55f, 0.55f, 0.55f});
        for (int l = 0; l < layersPerBall; ++l) {
            GameObject* go = GameObject::Create("Layer", ball->transform());
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->sprite = Resources::LoadSprite(layersPerBall == 1 ? "Balls/Red" : layers[l]);
            sr->sortingOrder = 10 + l;
            // Only the ball's own face turns as it rolls; shadow and shine stay upright.
            if (layersPerBall > 1 && l != 1 && l != 2)
                go->transform()->SetRotation(Quaternion::Euler(0, 0, 0));
        }
    }
    if (gFlags & 8) return;
    Canvas* canvas = CreateCanvas("MainCanvas");
    RectTransform* bar =
        CreateRect("TopBar", canvas->transform(), {0, 1}, {1, 1}, {0, 0}, {0, 110}, {0.5f, 1});
    bar->gameObject()->AddComponent<Image>()->sprite = Resources::LoadSprite("Panels/TopBar");
    ShadowText::Create(bar, "Score", 34)->SetText("<b>12 480</b>");
    CreateImage("Coin", bar, Resources::LoadSprite("Icons/Coin"), {-180, 10}, {40, 40});
    CreateText("Coins", bar, "<b>250</b>", 24, {-120, 10}, {80, 40});
    Image* progress =
        CreateImage("Progress", bar, nullptr, {0, -35}, {300, 14}, Color(0.3f, 0.9f, 0.4f, 1));
    progress->type = Image::Type::Filled;
    progress->fillAmount = 0.6f;
    for (int i = 0; i < 3; ++i)
        CreateImage("Star", bar, Resources::LoadSprite("Icons/Star"), {-60.0f + 60 * i, -35},
                    {30, 30});
    RectTransform* bottom =
        CreateRect("BottomBar", canvas->transform(), {0, 0}, {1, 0}, {0, 0}, {0, 110}, {0.5f, 0});
    bottom->gameObject()->AddComponent<Image>()->sprite = Resources::LoadSprite("Panels/BottomBar");
    for (int i = 0; i < 3; ++i) {
        CreateButton("Bonus", bottom, Resources::LoadSprite("Buttons/Blue"), std::to_string(i + 1),
                     {-140.0f + 140 * i, 0}, {110, 56}, 22);
    }
}

void RenderFrameBench(benchmark::State& state) {
    Engine::Reset();
    auto renderer = Renderer::CreateOffscreen(540, 1170);
    gFlags = int(state.range(1));
    BuildBoard(int(state.range(0)));
    for (int i = 0; i < 3; ++i)
        SceneRenderer::RenderFrame(*renderer);  // warm caches
    for (auto _ : state) {
        SceneRenderer::RenderFrame(*renderer);
        renderer->EndFrame();
    }
    state.counters["drawn"] = SceneRenderer::LastDrawnCount();
    Engine::Reset();
}
// 300 rolling balls as one picture each, as the four layers a ball is drawn with, and (flag 2)
// not turned.
BENCHMARK(RenderFrameBench)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond);

struct RunResult {
    double seconds = -1;
    double peakRssMb = 0;  // the child's largest resident set
};

// `windowed`: the child opens a real window on $DISPLAY (its window system's driver and GL);
// otherwise SDL's dummy video driver.
RunResult Run(const std::vector<std::string>& args, bool windowed = false) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (windowed) {
        unsetenv("SDL_VIDEODRIVER");
    } else {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RunResult r;
    // The game's console lines (the desktop services say what they would do) stay out of the
    // benchmark's report.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakRssMb = double(usage.ru_maxrss) / 1024.0;
    return r;
}

double RunSeconds(const std::vector<std::string>& args) {
    return Run(args).seconds;
}

// The game's own data folder for the runs below, so they never touch the player's.
const std::string& DataDir() {
    static std::string dir = [] {
        char name[] = "/tmp/pellix-bench-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return dir;
}

// Whole-process times, each program exiting right after the frame measured: the game's first
// presented frame (its window cleared to the game's colour while the scene loads), and its first
// frame with the whole gallery scene drawn.
void StartupFirstPresent(benchmark::State& state) {
    double total = 0;
    for (auto _ : state)
        total += RunSeconds({PELLIX_BIN, "--gallery", "--frames", "0"});
    state.counters["ms"] = total / double(state.iterations()) * 1e3;
}
void StartupGallery(benchmark::State& state) {
    double total = 0;
    for (auto _ : state)
        total += RunSeconds({PELLIX_BIN, "--gallery", "--frames", "1"});
    state.counters["ms"] = total / double(state.iterations()) * 1e3;
}
void StartupBareSdl(benchmark::State& state) {
    double total = 0;
    for (auto _ : state)
        total += RunSeconds({BARE_BIN});
    state.counters["ms"] = total / double(state.iterations()) * 1e3;
}
// The game from its home screen, offscreen, exiting after its first frame: the scene, its
// pictures and fonts loaded and drawn once.
void StartupHome(benchmark::State& state) {
    double total = 0;
    for (auto _ : state)
        total += RunSeconds({PELLIX_BIN, "--home", "--frames", "1", "--data-dir", DataDir()});
    state.counters["ms"] = total / double(state.iterations()) * 1e3;
}
// The game opened straight on level 1's board, offscreen, exiting after that board's first
// drawn frame: the board scene, its pictures and fonts loaded and drawn once.
void StartupBoard(benchmark::State& state) {
    double total = 0;
    for (auto _ : state)
        total += RunSeconds(
            {PELLIX_BIN, "--board", "--level", "1", "--frames", "1", "--data-dir", DataDir()});
    state.counters["ms"] = total / double(state.iterations()) * 1e3;
}
// The same three in a real window on $DISPLAY (Xvfb and Mesa's GL here): the game opens its
// window while its first scene's pictures decode on other threads.
void StartupInWindow(benchmark::State& state, std::vector<std::string> args) {
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    double total = 0;
    for (auto _ : state)
        total += Run(args, true).seconds;
    state.counters["ms"] = total / double(state.iterations()) * 1e3;
}
void StartupBareSdlWindow(benchmark::State& state) {
    StartupInWindow(state, {BARE_BIN});
}
void StartupBoardWindow(benchmark::State& state) {
    StartupInWindow(state, {PELLIX_BIN, "--board", "--windowed", "--level", "1", "--frames", "1",
                            "--data-dir", DataDir()});
}
void StartupHomeWindow(benchmark::State& state) {
    StartupInWindow(state,
                    {PELLIX_BIN, "--home", "--windowed", "--frames", "1", "--data-dir", DataDir()});
}
BENCHMARK(StartupBareSdlWindow)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupBoardWindow)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupHomeWindow)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupBareSdl)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupBoard)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupHome)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupFirstPresent)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupGallery)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Peak resident memory, in MB (counter rss_mb): the game showing its home screen for 60 frames
// and then level 1's board for 60, offscreen, beside the bare SDL program's.
void PeakRssHomeAndBoard(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, Run({PELLIX_BIN, "--home", "--level", "1", "--frames", "60",
                                   "--data-dir", DataDir()})
                                  .peakRssMb);
    state.counters["rss_mb"] = peak;
}
void PeakRssBareSdl(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, Run({BARE_BIN}).peakRssMb);
    state.counters["rss_mb"] = peak;
}
BENCHMARK(PeakRssBareSdl)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakRssHomeAndBoard)->Iterations(2)->Unit(benchmark::kMillisecond);

// The same pair in a real window (an X display with GL): the home screen for 60 frames and then
// level 1's board for 60, beside the bare SDL program presenting as many frames. The peak is the
// child's high-water resident set (ru_maxrss, the kernel's VmHWM). Skipped without $DISPLAY.
constexpr const char* kWindowFrames = "60";
void PeakRssInWindow(benchmark::State& state, const std::vector<std::string>& args) {
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, Run(args, true).peakRssMb);
    state.counters["rss_mb"] = peak;
}
void PeakRssWindowHomeAndBoard(benchmark::State& state) {
    PeakRssInWindow(state, {PELLIX_BIN, "--home", "--windowed", "--level", "1", "--frames",
                            kWindowFrames, "--data-dir", DataDir()});
}
void PeakRssWindowBareSdl(benchmark::State& state) {
    PeakRssInWindow(state, {BARE_BIN, "120"});
}
// The bare program drawing one picture in each of those frames: the first textured draw makes
// the GL driver compile its first shader, paging in code that no drawing program escapes.
void PeakRssWindowBareSdlPicture(benchmark::State& state) {
    PeakRssInWindow(state, {BARE_BIN, "120", "picture"});
}
BENCHMARK(PeakRssWindowBareSdl)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakRssWindowBareSdlPicture)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakRssWindowHomeAndBoard)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The headless player's whole process on level 1 (seed 1): game time per wall time, the
// game time read from its JSON line. /0: no cache folder, so every run checks the whole level
// table (a machine's first run); /1: the table remembered as checked by an untimed first run.
double RunHeadlessLevel1(const std::vector<std::string>& env, std::string& text) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {PELLIX_BIN, "--headless", "--autoplay", "--level", "1",
                          "--seed",   "1",          "--json",     nullptr};
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, PELLIX_BIN, &actions, nullptr,
                                    const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    text.clear();
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    if (spawned != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void HeadlessLevel1Process(benchmark::State& state) {
    const bool remembered = state.range(0) == 1;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v(*e);
        if (v.rfind("XDG_CACHE_HOME=", 0) == 0 || v.rfind("HOME=", 0) == 0) continue;
        env.emplace_back(v);
    }
    std::filesystem::path cache;
    if (remembered) {
        cache = std::filesystem::temp_directory_path() /
                ("pellix-bench-cache-" + std::to_string(getpid()));
        env.push_back("XDG_CACHE_HOME=" + cache.string());
    }
    std::string text;
    if (remembered && RunHeadlessLevel1(env, text) < 0) {
        state.SkipWithError("the headless run did not start");
        return;
    }
    double wall = 0, game = 0;
    for (auto _ : state) {
        const double seconds = RunHeadlessLevel1(env, text);
        const size_t at = text.find("\"gameSeconds\":");
        if (seconds < 0 || at == std::string::npos) {
            state.SkipWithError("the headless run gave no result");
            break;
        }
        wall += seconds;
        game += std::strtod(text.c_str() + at + 14, nullptr);
    }
    if (remembered) std::filesystem::remove_all(cache);
    state.counters["x_real_time"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(HeadlessLevel1Process)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
