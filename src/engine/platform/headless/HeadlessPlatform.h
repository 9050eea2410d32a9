#pragma once
// The platform without a window: frames run with a fixed frame time, input comes from a backend
// the caller gives (a ScriptedInputBackend, or none), cameras and canvases are laid out for the
// Screen size every frame so screen <-> world conversions and UI hit tests answer as on a
// device, and nothing is drawn.
//
//   HeadlessPlatform platform(1080, 2340, &script);
//   platform.Install();
//   platform.RunFrames(600, 1.0f / 60.0f);
//
// Only the composition root (src/app) and tests create one.
#include "engine/input/InputBackend.h"
#include "engine/platform/Platform.h"

namespace pellix::engine {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width = 540, int height = 1170, InputBackend* input = nullptr);
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    Renderer* screen() override { return nullptr; }
    InputBackend* input() override { return input_; }
    bool hasWindow() const override { return false; }
    void Install() override;
    void Uninstall() override;
    // Before Install: the screen size and the input backend of the next run. A bare run leaves
    // out the UI's input routing and the layout of cameras and canvases: frames are the game's
    // own step and nothing else. The bot's runs are bare - the bot never taps a button, and its
    // recorded results (tests/golden) were made on that step.
    void SetScreen(int width, int height, InputBackend* input, bool bare = false);

protected:
    // No one is there to read a page.
    bool OpenPage(const std::string&) override { return false; }

private:
    int width_, height_;
    InputBackend* input_;
    bool bare_ = false;
    int uiHook_ = -1;
    bool installed_ = false;
};

}  // namespace pellix::engine
