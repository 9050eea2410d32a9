#include "app/GalleryMode.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/sdl/SdlPlatform.h"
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
    auto platform = SdlPlatform::Create(po);
    if (!platform && !po.offscreen) {
        // No display: fall back to drawing offscreen so the command still does its job.
        std::fprintf(stderr, "pellix: no window available, drawing offscreen\n");
        po.offscreen = true;
        platform = SdlPlatform::Create(po);
    }
    if (!platform) return 1;
    if (!po.offscreen && options.frames && *options.frames == 0) return 0;  // window shown, done
    platform->Install();
    SceneManager::LoadScene(scene);
    int rc = 0;
    if (po.offscreen) {
        const int frames = options.frames.value_or(defaultFrames);
        platform->RunFrames(frames < 1 ? 1 : frames, 1.0f / 60.0f);
        if (options.screenshot) {
            if (platform->renderer().SavePng(*options.screenshot)) {
                std::printf("pellix: wrote %s (%dx%d)\n", options.screenshot->c_str(),
                            platform->renderer().Width(), platform->renderer().Height());
            } else {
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
