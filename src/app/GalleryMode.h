#pragma once
// `pellix --gallery [--screenshot FILE.png] [--window WxH]`: every widget, curve, font style,
// ball and icon on one screen. `pellix --screenshot FILE.png --frames F`: renders offscreen and
// writes a PNG (the board when a "Board" scene is registered, else the render test card).
#include <functional>

#include "app/AppOptions.h"

namespace pellix::app {

int RunGallery(const AppOptions& options);
int RunScreenshot(const AppOptions& options);

// The board's own set-up for `--screenshot --level N --seed S` (data folder, player level, the
// "Board" scene's registration), installed by the board's mode file, e.g. from a static
// initialiser. It runs before the scene is loaded; returning false ends the run with code 1.
void SetScreenshotSetup(std::function<bool(const AppOptions&)> setup);

// Scene builders (also used by the render tests and benchmarks).
void BuildGalleryScene();
void BuildTestCardScene();

}  // namespace pellix::app
