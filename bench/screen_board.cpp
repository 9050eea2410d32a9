// A real board at its busiest, drawn at phone size (540 x 1170) with SDL's software renderer:
// the simulation step (spawning, chain motion, the bot's shots, matching), the board's looks and
// the drawing of the frame, per frame. Levels: a long single chain, two tracks, crossings.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/BoardScene.h"
#include "board/Bot.h"
#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace {

using namespace pellix;

int BallsOnTracks(const GameManager& gm) {
    int n = 0;
    for (int c : gm.ballsOnPathCount)
        n += c;
    return n;
}

void BM_BoardFrame(benchmark::State& state) {
    static GameSettings settings;
    if (StaticData::gameSettings == nullptr) {
        DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
        StaticData::InstallGameSettings(&settings);
    }
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    PlayerData player;
    player.level = static_cast<int>(state.range(0));
    SaveManager::playerData = player;

    engine::PlatformOptions po;
    po.offscreen = true;
    auto platform = engine::SdlPlatform::Create(po);
    if (!platform) {
        state.SkipWithError("no software renderer");
        return;
    }
    platform->Install();
    engine::ScriptedInputBackend script;
    engine::Input::SetBackend(&script);
    engine::Random::InitState(7);
    boardview::BoardView::RegisterScene();
    engine::SceneManager::LoadScene(BoardScene::kName);
    Bot* bot = engine::GameObject::Create("Bot")->AddComponent<Bot>();
    bot->input = &script;
    bot->seed = 7;
    // The bot plays badly on purpose, so the chains grow to their longest: that is the busiest
    // board a player sees.
    bot->randomShotChance = 0.8f;

    // Warm up until the chains are at their longest (or 40 s of play have passed).
    int most = 0;
    for (int f = 0; f < 2400; ++f) {
        platform->RunFrames(1, 1.0f / 60.0f);
        GameManager* gm = GameManager::instance;
        if (gm == nullptr || gm->gameLost || gm->gameWon) break;
        most = std::max(most, BallsOnTracks(*gm));
        if (f > 600 && BallsOnTracks(*gm) >= most && most > 40) break;
    }
    GameManager* gm = GameManager::instance;
    state.counters["balls"] = gm != nullptr ? BallsOnTracks(*gm) : 0;
    for (auto _ : state) {
        platform->RunFrames(1, 1.0f / 60.0f);
    }
    state.counters["drawn"] = engine::SceneRenderer::LastDrawnCount();
    platform->Uninstall();
    engine::Engine::Reset();
    engine::Input::SetBackend(nullptr);
}

// 30: one long track with 116 balls of six colours; 20: two tracks and two platforms;
// 24: one track with six crossings.
BENCHMARK(BM_BoardFrame)->Arg(30)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
