#pragma once
// The SDL platform: a window with an SDL renderer (accelerated with vsync, software when that
// fails) and SDL input, or an offscreen software renderer with no window and no video driver
// (screenshots, tests). Install() wires it into the frame loop: input backend, the UI's input
// routing before Update, and the render hook that draws the scene and presents.
//
//   auto platform = SdlPlatform::Create({});
//   platform->Install();
//   platform->Run();                            // until the window closes or the game quits
//
//   auto shot = SdlPlatform::Create({.offscreen = true});
//   shot->Install();
//   shot->RunFrames(60, 1.0f / 60);  shot->renderer().SavePng("shot.png");
//
// Only the composition root (src/app) creates one; the features a port needs are listed in
// engine/platform/Platform.h.
#include <memory>
#include <string>

#include "engine/input/InputBackend.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

namespace pellix::engine {

class SdlPlatform final : public Platform {
public:
    // Null (with a console message) when no window or renderer can be made.
    static std::unique_ptr<SdlPlatform> Create(const PlatformOptions& options);
    ~SdlPlatform() override;

    Renderer& renderer() { return *renderer_; }
    Renderer* screen() override { return renderer_.get(); }
    InputBackend* input() override { return input_.get(); }
    bool offscreen() const { return window_ == nullptr; }
    bool hasWindow() const override { return window_ != nullptr; }

    // Sets the input backend (SDL's, or none offscreen), the UI hook and the render hook.
    void Install() override;
    // Removes the hooks and the backend (before the platform is destroyed).
    void Uninstall() override;

    // Draws the scene and presents (the render hook calls this).
    void RenderAndPresent();
    // Seconds from Create to the first presented frame (the window's first clear), and to the
    // first drawn scene; -1 until they happened.
    double firstPresentSeconds() const { return firstPresent_; }
    double firstSceneSeconds() const { return firstScene_; }

protected:
    double Seconds() override;
    void Idle() override;
    // The system's browser (SDL_OpenURL: the desktop's opener, started without a shell); none
    // offscreen.
    bool OpenPage(const std::string& url) override;

private:
    SdlPlatform() = default;
    void* window_ = nullptr;       // SDL_Window*
    void* sdlRenderer_ = nullptr;  // SDL_Renderer* owned with the window
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<InputBackend> input_;
    int uiHook_ = -1;
    bool installed_ = false;
    double firstPresent_ = -1;
    double firstScene_ = -1;
    unsigned long long startCounter_ = 0;
    bool videoInit_ = false;
};

// SDL events -> the engine's input frame: the mouse's left button as the first touch (touch
// screens: the first finger), Escape / Android back as the back key, window focus, minimise and
// app background as focus and pause, and window resizes as the screen size in pixels.
class SdlInputBackend final : public InputBackend {
public:
    explicit SdlInputBackend(void* window, void* sdlRenderer);
    void Poll(InputFrame& frame) override;

private:
    Vector2 ToScreen(float x, float y) const;  // window points, y down -> pixels, y up
    void* window_;
    void* renderer_;
    bool mouseDown_ = false;
    long long finger_ = -1;  // SDL finger id of the first touch, -1 none
};

}  // namespace pellix::engine
