/*
 * Runs one session of the game, from loading the texts to resetting the engine, and returns its
 * exit code. The platform is created and installed first, then the random seed, the data folder
 * and the scenes are set before the first scene loads. With a window the platform's own loop takes
 * over; offscreen a limited number of frames is stepped and the result can be written as a PNG.
 */
#include "menu/GameWindow.h"

#include <cstdio>
#include <vector>

#include "board/GameManager.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/loc/Localization.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "menu/MenuManager.h"
#include "settings/AudioManager.h"

namespace pellix {

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
}

void RegisterGameScenes(BoardServices* boardServices) {
    boardview::BoardView::RegisterScene(boardServices);
    MenuManager::Register();
}

int RunGameWindow(const GameWindowOptions& options) {
    if (engine::Localization::Get().TermCount() == 0) engine::Localization::Get().LoadDefault();
    engine::PlatformOptions po;
    po.width = options.width;
    po.height = options.height;
    po.offscreen = options.offscreen;
    auto platform = engine::SdlPlatform::Create(po);
    if (!platform && !po.offscreen) {
        std::fprintf(stderr, "pellix: no window available, drawing offscreen\n");
        po.offscreen = true;
        // `po.offscreen` is changed along with the retry, so the code below also follows the
        // offscreen path: no audio and a limited run.
        platform = engine::SdlPlatform::Create(po);
    }
    if (!platform) return 1;
    platform->Install();
    engine::Random::InitState(options.seed);
    // Set before the first scene loads, because the home screen's set-up hands this folder to the
    // services once.
    MenuManager::dataFolder = options.dataFolder;
    RegisterGameScenes(options.boardServices);
    engine::SceneManager::LoadScene(options.firstScene);
    if (!po.offscreen && options.withAudio) {
        // One player for the whole session: the music goes on across the scenes.
        AudioManager* audio = AudioManager::Create(engine::OpenAudioOrSilent());
        if (audio != nullptr) engine::DontDestroyOnLoad(audio->gameObject());
    }

    int rc = 0;
    if (po.offscreen) {
        // At 1/60 second a frame, the default of 120 frames plays two seconds; `afterFrame` can
        // end the run sooner by returning true.
        const int frames = options.frames > 0 ? options.frames : 120;
        for (int f = 0; f < frames; ++f) {
            platform->RunFrames(1, kFrameTime);
            if (options.afterFrame && options.afterFrame(f)) break;
        }
        if (!options.screenshot.empty()) {
            // The screen is opaque: translucent layers leave the framebuffer's alpha a little
            // below full, which image viewers would show washed out over their background.
            engine::Renderer& r = platform->renderer();
            std::vector<uint8_t> px = r.ReadPixels();
            // Pixels are four bytes each with alpha last, so the loop touches bytes 3, 7, 11 and
            // so on.
            for (size_t i = 3; i < px.size(); i += 4)
                px[i] = 255;
            if (engine::WritePng(options.screenshot, r.Width(), r.Height(), px.data())) {
                std::printf("pellix: wrote %s\n", options.screenshot.c_str());
            } else {
                rc = 1;
            }
        }
    } else {
        rc = platform->Run();
    }
    platform->Uninstall();
    engine::Engine::Reset();
    return rc;
}

}  // namespace pellix
