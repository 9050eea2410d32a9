#include "app/Boot.h"

#include <cstdio>

#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/web/WebPlatform.h"

namespace pellix::app {

std::unique_ptr<engine::Platform> OpenScreen(engine::PlatformOptions options) {
#ifdef __EMSCRIPTEN__
    // In a browser the screen is the page's canvas; screenshots are the browser's own.
    if (!options.offscreen) return engine::WebPlatform::Create(options);
#endif
    std::unique_ptr<engine::Platform> platform = engine::SdlPlatform::Create(options);
    if (!platform && !options.offscreen) {
        std::fprintf(stderr, "pellix: no window available, drawing offscreen\n");
        options.offscreen = true;
        platform = engine::SdlPlatform::Create(options);
    }
    return platform;
}

void UsePackageOf(engine::Platform& platform) {
    engine::Assets::SetReader(platform.PackageReader());
}

}  // namespace pellix::app
