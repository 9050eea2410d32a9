#ifdef __EMSCRIPTEN__

#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace pellix::engine {

namespace {

// The page's code (web/index.html) reads these: the first drawn frame for its load-time figure,
// and the frame count the browser test waits on.
// clang-format off
EM_JS(void, pellix_web_frame_drawn, (int frame), {
    if (frame == 1 && typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
    Module.framesDrawn = frame;
});
// clang-format on

// The page's folder: its address without the query, the fragment and the file name.
// clang-format off
EM_JS(void, pellix_web_page_folder, (char* out, int outSize), {
    stringToUTF8(new URL('.', location.href).href, out, outSize);
});

// The canvas's drawing buffer is the screen the game sees (SDL keeps it at the device's pixels);
// its box on the page is where a finger lands.
EM_JS(void, pellix_web_touch_hint, (double x, double y, int width, int height), {
    const canvas = Module.canvas;
    if (!canvas || width <= 0 || height <= 0) return;
    const r = canvas.getBoundingClientRect();
    const seq = (Module.touchHint ? Module.touchHint.seq : 0) + 1;
    Module.touchHint = { seq: seq, x: r.left + x / width * r.width,
                         y: r.top + (height - y) / height * r.height };
});
// clang-format on

// A new tab, with no handle back to the game's page (so window.open answers null: a blocked
// pop-up cannot be told apart, and the page was handed over either way).
// clang-format off
EM_JS(void, pellix_web_open_tab, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); });

}  // namespace

std::unique_ptr<WebPlatform> WebPlatform::Create(const PlatformOptions& options) {
    PlatformOptions o = options;
    // The canvas fills the page (web/index.html): the window takes its size in CSS pixels and SDL
    // gives the renderer the device's pixels.
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssW >= 1 && cssH >= 1) {
        o.width = int(std::lround(cssW));
        o.height = int(std::lround(cssH));
    }
    o.offscreen = false;
    std::unique_ptr<SdlPlatform> sdl = SdlPlatform::Create(o);
    if (!sdl || !sdl->hasWindow()) {
        std::fprintf(stderr, "web: the canvas gives no renderer\n");
        return nullptr;
    }
    return std::unique_ptr<WebPlatform>(new WebPlatform(std::move(sdl)));
}

void WebPlatform::Frame(void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    static int frames = 0;
    if (Engine::quitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double now = p->Seconds();
    const float dt = std::clamp(float(now - p->last_), 0.0f, 0.1f);
    p->last_ = now;
    Engine::Frame(dt);
    pellix_web_frame_drawn(++frames);
}

int WebPlatform::Run() {
    last_ = Seconds();
    // 0: the browser's own frame rate (requestAnimationFrame); true: never return here.
    emscripten_set_main_loop_arg(&WebPlatform::Frame, this, 0, true);
    return 0;
}

DataFolder::Result WebPlatform::ResolveDataFolder(const std::optional<std::string>&) {
    const std::filesystem::path mount(kSaveMount);
    std::error_code ec;
    if (std::filesystem::is_directory(mount, ec)) return DataFolder::Resolve(mount.string());
    // No saved mount (a page without it): the folder lives for this visit only.
    std::fprintf(stderr, "web: no saved folder at %s; progress lasts this visit only\n",
                 kSaveMount);
    return DataFolder::Resolve(std::string("/tmp/pellix"));
}

double WebPlatform::Seconds() {
    return emscripten_get_now() / 1000.0;
}

std::string WebPlatform::PageFolderUrl() {
    std::string buf(4096, '\0');
    pellix_web_page_folder(buf.data(), int(buf.size()));
    return std::string(buf.c_str());
}

void WebPlatform::PublishTouchHint(Vector2 screenPoint) {
    pellix_web_touch_hint(screenPoint.x, screenPoint.y, Screen::width(), Screen::height());
}

bool WebPlatform::OpenPage(const std::string& url) {
    pellix_web_open_tab(url.c_str());
    return true;
}

}  // namespace pellix::engine

#endif
