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
