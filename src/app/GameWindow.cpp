#include "app/GameWindow.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/AnimalWiring.h"
#include "app/Boot.h"
#include "app/ShopWiring.h"
#include "boardview/BoardPopupsInstaller.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/loc/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "home/HomeEconomy.h"
#include "menu/GameScenes.h"
#include "menu/MenuManager.h"
#include "settings/AudioManager.h"
#include "settings/DesignerData.h"

namespace pellix {

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
}

int RunGameWindow(const GameWindowOptions& options) {
    engine::PlatformOptions po;
    po.width = options.width;
    po.height = options.height;
    po.offscreen = options.offscreen;
    std::unique_ptr<engine::Platform> platform = app::OpenScreen(po);
    if (!platform) return 1;
    return RunGameWindow(*platform, options);
}

namespace {

// The star-chest table and the wheel's prizes; a broken file is reported and its readable part
// kept (a chest or wheel the data cannot fill opens nothing).
void InstallEconomy() {
    StarChestSettings chest;
    DataLoadResult loaded = DesignerData::LoadStarChestSettings(
        DesignerData::DataDir() / "star_chest_settings.json", chest);
    for (const auto& p : loaded.problems)
        std::fprintf(stderr, "pellix: %s\n", p.c_str());
    DailyGiftSettings wheel;
    std::vector<std::string> problems;
    DailyGiftSettings::Load(DesignerData::DataDir() / "daily_gift_settings.json", wheel, &problems);
    for (const auto& p : problems)
        std::fprintf(stderr, "pellix: %s\n", p.c_str());
    InstallHomeEconomy(chest, wheel);
}

}  // namespace

int RunGameWindow(engine::Platform& platform, const GameWindowOptions& options) {
    InstallBoardPopups();
    InstallEconomy();
    if (engine::Localization::Get().TermCount() == 0) engine::Localization::Get().LoadDefault();
    const bool offscreen = !platform.hasWindow();
    platform.Install();
    engine::Random::InitState(options.seed);
    MenuManager::dataFolder = options.dataFolder;
    // The shop exists from the start (the board's continue offer may open it); the home scene
    // starts the store.
    app::StartShop(options.dataFolder);
    app::InstallAnimals(options.dataFolder, options.assetBaseUrl);
    RegisterGameScenes(options.boardServices);
    if (options.firstScene == "Board") app::SeatAnimalForBoard();
    engine::SceneManager::LoadScene(options.firstScene);
    if (!offscreen && options.withAudio) {
        // One player for the whole session: the music goes on across the scenes.
        AudioManager* audio = AudioManager::Create(engine::OpenAudioOrSilent());
        if (audio != nullptr) engine::DontDestroyOnLoad(audio->gameObject());
    }

    // A scene that went leaves its pictures behind in the picture cache (and their copies in
    // the driver): once the next scene has been built and holds its own, the rest go.
    int seenLoads = engine::SceneManager::loadCount();
    int updates = 0;
    const int releaseHook =
        engine::Engine::AddFrameHook(engine::FrameStage::AfterUpdate, [&seenLoads, &updates] {
            if (++updates == 2) {
                // The first frame has all it shows: what the start-up decoded and nobody
                // took goes, and a picture its list missed is named for whoever keeps it.
                const std::vector<std::string> missed = engine::Resources::LoadedWithoutPrefetch();
                engine::Resources::DropPrefetched();
                if (!missed.empty()) {
                    std::string names;
                    for (const std::string& n : missed)
                        names += (names.empty() ? "" : ", ") + n;
                    std::fprintf(stderr, "pellix: first-frame pictures not decoded ahead: %s\n",
                                 names.c_str());
                }
            }
            if (engine::SceneManager::loadCount() == seenLoads) return;
            seenLoads = engine::SceneManager::loadCount();
            engine::Resources::ReleaseUnused();
        });

    int rc = 0;
    engine::Renderer* screen = platform.screen();
    if (offscreen || options.frames > 0) {
        // A window given a frame count (memory measurements in a real window) runs the same
        // fixed-step frames as an offscreen run.
        const int frames = options.frames > 0 ? options.frames : 120;
        platform.RunFrames(frames, kFrameTime, [&options](int64_t f) {
            return !(options.afterFrame && options.afterFrame(int(f)));
        });
        if (!options.screenshot.empty() && screen != nullptr) {
            // The screen is opaque: translucent layers leave the framebuffer's alpha a little
            // below full, which image viewers would show washed out over their background.
            std::vector<uint8_t> px = screen->ReadPixels();
            for (size_t i = 3; i < px.size(); i += 4)
                px[i] = 255;
            if (engine::WritePng(options.screenshot, screen->Width(), screen->Height(),
                                 px.data())) {
                std::printf("pellix: wrote %s\n", options.screenshot.c_str());
            } else {
                rc = 1;
            }
        }
    } else {
        rc = platform.Run();
    }
    engine::Engine::RemoveFrameHook(releaseHook);
    app::StopShopFrames();
    app::StopAnimals();
    platform.Uninstall();
    engine::Engine::Reset();
    return rc;
}

}  // namespace pellix
