#pragma once
// `pellix --gallery [--screenshot FILE.png] [--window WxH]`: every widget, curve, font style,
// ball and icon on one screen. `pellix --screenshot FILE.png --frames F`: renders offscreen and
// writes a PNG (the board when a "Board" scene is registered, else the render test card).
#include "app/AppOptions.h"

namespace pellix::app {

int RunGallery(const AppOptions& options);
int RunScreenshot(const AppOptions& options);

// Scene builders (also used by the render tests and benchmarks).
void BuildGalleryScene();
void BuildTestCardScene();

}  // namespace pellix::app
