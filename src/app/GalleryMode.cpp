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

bool ParseWindow(const std::optional<std::string>& text, int& w, int& h) {
    if (!text) return true;
    int a = 0, b = 0;
    char x = 0;
    if (std::sscanf(text->c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X') || a < 64 ||
        b < 64 || a > 8192 || b > 8192) {
        std::fprintf(stderr, "pellix: --window wants WxH, e.g. 540x1170\n");
        return false;
    }
    w = a;
    h = b;
    return true;
}

int RunScene(const AppOptions& options, const char* scene, int defaultFrames) {
    PlatformOptions po;
    if (!ParseWindow(options.window, po.width, po.height)) return 2;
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

std::function<bool(const AppOptions&)>& ScreenshotSetup() {
    static std::function<bool(const AppOptions&)> setup;
    return setup;
}

}  // namespace

void SetScreenshotSetup(std::function<bool(const AppOptions&)> setup) {
    ScreenshotSetup() = std::move(setup);
}

int RunGallery(const AppOptions& options) {
    if (!options.gallery) return RunScreenshot(options);
    SceneManager::RegisterScene("Gallery", [](Scene&) { BuildGalleryScene(); });
    return RunScene(options, "Gallery", 30);
}

int RunScreenshot(const AppOptions& options) {
    if (ScreenshotSetup() && !ScreenshotSetup()(options)) return 1;
    if (!SceneManager::HasScene("Board")) {
        SceneManager::RegisterScene("TestCard", [](Scene&) { BuildTestCardScene(); });
        return RunScene(options, "TestCard", options.frames.value_or(30));
    }
    return RunScene(options, "Board", options.frames.value_or(60));
}

}  // namespace pellix::app
