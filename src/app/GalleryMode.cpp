/*
 * Runs one registered scene from start to finish and returns an exit code. RunGallery registers a
 * builder under a name and passes that same name to RunScene, which opens the platform, installs
 * it, loads the scene, then either draws a fixed number of frames or hands over to the platform's
 * own loop. Registering must come before the load, and a screenshot is saved before the shutdown
 * at the end.
 */
#include "app/GalleryMode.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Boot.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

namespace pellix::app {

namespace {

using namespace pellix::engine;

int RunScene(const AppOptions& options, const char* scene, int defaultFrames) {
    PlatformOptions po;
    po.width = options.windowWidth.value_or(po.width);
    po.height = options.windowHeight.value_or(po.height);
    po.offscreen = options.screenshot.has_value();
    auto platform = OpenScreen(po);
    if (!platform) return 1;
    const bool offscreen = !platform->hasWindow();
    // Leaves before Install and the scene load, so it skips the shutdown below as well.
    if (!offscreen && options.frames && *options.frames == 0) return 0;  // window shown, done
    UsePackageOf(*platform);
    platform->Install();
    SceneManager::LoadScene(scene);
    int rc = 0;
    if (offscreen) {
        const int frames = options.frames.value_or(defaultFrames);
        // At least one frame is drawn, even for --frames 0, so there is a picture to save.
        platform->RunFrames(frames < 1 ? 1 : frames, 1.0f / 60.0f);
        Renderer* screen = platform->screen();
        if (options.screenshot && screen != nullptr) {
            if (screen->SavePng(*options.screenshot)) {
                std::printf("pellix: wrote %s (%dx%d)\n", options.screenshot->c_str(),
                            screen->Width(), screen->Height());
            } else {
                // A failed save changes the exit code but still goes through the shutdown below.
                rc = 1;
            }
        }
    } else if (options.frames) {
        // A fixed number of frames in the window, then exit (start-up measurement, smoke runs).
        platform->RunFrames(*options.frames < 1 ? 1 : *options.frames, 1.0f / 60.0f);
    } else {
        rc = platform->Run();
    }
    platform->Uninstall();
    Engine::Reset();
    return rc;
}

}  // namespace

int RunGallery(const AppOptions& options) {
    // Page 2 (and a screenshot run that reaches here without --gallery): the test card.
    if (!options.gallery || options.level.value_or(1) == 2) {
        SceneManager::RegisterScene("TestCard", [](Scene&) { BuildTestCardScene(); });
        return RunScene(options, "TestCard", 30);
    }
    SceneManager::RegisterScene("Gallery", [](Scene&) { BuildGalleryScene(); });
    return RunScene(options, "Gallery", 30);
}

}  // namespace pellix::app
