#pragma once
// The platform without a window: frames run with a fixed frame time, input comes from a backend
// the caller gives (a ScriptedInputBackend, or none), cameras and canvases are laid out for the
// Screen size every frame so screen <-> world conversions and UI hit tests answer as on a
// device, and nothing is drawn.
//
//   HeadlessPlatform platform(1080, 2340, &script);
//   platform.Install();
//   platform.RunFrames(600, 1.0f / 60.0f);
#include "engine/input/InputBackend.h"

namespace pellix::engine {

class HeadlessPlatform {
public:
    HeadlessPlatform(int width = 540, int height = 1170, InputBackend* input = nullptr);
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    void Install();
    void Uninstall();
    // Runs `frames` frames (stops early when the game asks to quit).
    void RunFrames(int frames, float dt);

private:
    int width_, height_;
    InputBackend* input_;
    int uiHook_ = -1;
    bool installed_ = false;
};

}  // namespace pellix::engine
