#pragma once
// The browser platform of the WebAssembly build: SDL's window on the page's canvas (drawn with
// WebGL, sound through Web Audio), with the frame loop handed to the browser's animation frames,
// the package read from the preloaded data file and the player's folder on a mount the page keeps
// in IndexedDB (the page mounts it and loads it before the game starts, and saves it after every
// frame that wrote to it: web/index.html). Pages open in a new tab.
//
// Only the composition root (src/app) creates one, and only in a build for the browser.
#ifdef __EMSCRIPTEN__

#include <memory>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace pellix::engine {

class WebPlatform final : public Platform {
public:
    // Where the page mounts the player's saved folder, and where the data file puts the package.
    static constexpr const char* kSaveMount = "/save";
    static constexpr const char* kPackageRoot = "/pkg";

    // Null (with a console message) when the canvas gives no renderer.
    static std::unique_ptr<WebPlatform> Create(const PlatformOptions& options);

    // The folder of the page's own address ("https://host/game/" for
    // "https://host/game/index.html?level=3"): where the page's files are served, and so the
    // files served beside it. Taken from the page's location, never from its query.
    static std::string PageFolderUrl();
    // Puts a screen point (pixels, y up, as the input sees them) on the page as Module.touchHint
    // {seq, x, y} in the page's CSS pixels - the canvas's place and the pixel density applied -
    // for whoever drives the page to touch there. seq counts the hints.
    static void PublishTouchHint(Vector2 screenPoint);

    Renderer* screen() override { return sdl_->screen(); }
    InputBackend* input() override { return sdl_->input(); }
    bool hasWindow() const override { return true; }
    void Install() override { sdl_->Install(); }
    void Uninstall() override { sdl_->Uninstall(); }

    // Starts the frames on the page's animation frames and does not return: the caller's frame
    // (and what it holds) stays alive for the page's lifetime.
    int Run() override;
    // The folder on the saved mount; a folder the command line asks for is the same folder
    // (there is only one player in a browser tab).
    DataFolder::Result ResolveDataFolder(const std::optional<std::string>& requested) override;

protected:
    double Seconds() override;
    bool OpenPage(const std::string& url) override;

private:
    explicit WebPlatform(std::unique_ptr<SdlPlatform> sdl) : sdl_(std::move(sdl)) {}
    static void Frame(void* self);
    std::unique_ptr<SdlPlatform> sdl_;
    double last_ = 0;
};

}  // namespace pellix::engine

#endif
