#pragma once
// What the game needs of the machine it runs on, behind one interface: a screen to draw on, the
// touches, the one frame loop, the package's files, the player's data folder and a browser. The
// composition root (src/app) makes one platform per run and hands it to the mode; nothing below
// src/app creates one. Three implementations: SdlPlatform (a window, or an offscreen picture),
// HeadlessPlatform (no drawing at all: the bot's runs, tests) and WebPlatform (a page's canvas in
// the WebAssembly build).
//
// A new port (Android: SDL's activity over the APK) checks off this list:
//
//   [ ] screen       screen(): a Renderer drawing the scene; null when nothing is drawn
//   [ ] input        input(): an InputBackend turning the system's events into the input frame
//                    (first touch, back key, focus, pause, screen size)
//   [ ] install      Install()/Uninstall(): the backend, the UI's input routing and the render
//                    hook wired into engine::Engine; Screen set to the renderer's size
//   [ ] clock        Seconds(): a monotonic clock, for frames at the real frame time
//   [ ] idle         Idle(): what to do after a frame (yield when nothing waits for vsync)
//   [ ] package      PackageReader(): the reader of the shipped files (engine::Assets); the
//                    desktop's is FolderAssetReader, an APK's reads AAssetManager
//   [ ] data folder  ResolveDataFolder(): the player's private writable folder (preference
//                    database, caches, services.json); never the package
//   [ ] browser      OpenPage(): a checked http(s) page in the system's browser
//
// The frame loop is the same for every platform and every mode:
//
//   input -> BeforeUpdate hooks (UI routing) -> Start/Update -> routines -> LateUpdate
//         -> AfterUpdate hooks -> render -> present -> scene load        (engine::Engine::Frame)
//
// run either at the real frame time until a quit is asked (Run) or at a fixed step for a count of
// frames (RunFrames: screenshots, the bot's runs, tests), which is what makes a run repeatable.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/DataFolder.h"
#include "engine/resources/Assets.h"

namespace pellix::engine {

class InputBackend;
class Renderer;

struct PlatformOptions {
    int width = 540;  // window size in screen points (pixels offscreen)
    int height = 1170;
    bool offscreen = false;
    bool vsync = true;
    bool forceSoftware = false;
    std::string title = "Pellix";
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual Renderer* screen() = 0;
    virtual InputBackend* input() = 0;
    // True when the platform shows a window the player looks at.
    virtual bool hasWindow() const = 0;
    virtual void Install() = 0;
    virtual void Uninstall() = 0;

    // Frames at the measured frame time (clamped to 0.1 s, so a stall does not teleport the
    // board) until a quit is requested. Returns 0. A browser may not block its page: there the
    // frames come from the page's animation frames and Run never returns to its caller.
    virtual int Run();
    // At most `frames` frames of `dt` seconds; stops early when a quit is requested or when
    // `afterFrame` (called after each frame with its index from 0) returns false. Returns the
    // frames run.
    int64_t RunFrames(int64_t frames, float dt,
                      const std::function<bool(int64_t frame)>& afterFrame = {});

    // The desktop's defaults: the build's or install's folders, DataFolder::Resolve.
    virtual std::shared_ptr<AssetReader> PackageReader();
    virtual DataFolder::Result ResolveDataFolder(const std::optional<std::string>& requested);
    // Hands an http(s) page to the system's browser. Anything else - another scheme, spaces,
    // control characters, quotes or angle brackets, more than 2048 characters - is refused
    // before the platform sees it, so text from a record or a server cannot become a command or
    // an option. False when refused or when there is no browser.
    bool OpenUrl(const std::string& url);
    static bool IsWebAddress(std::string_view url);

protected:
    virtual double Seconds();
    virtual void Idle() {}
    // Only checked web addresses arrive here.
    virtual bool OpenPage(const std::string& url) = 0;
};

}  // namespace pellix::engine
