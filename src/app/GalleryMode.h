#pragma once
// `pellix --gallery [--screenshot FILE.png] [--window WxH] [--frames F]`: every widget, curve,
// font style, ball and icon on one screen; `--level 2` shows the second page instead, the render
// test card (sprites, meshes, lines, particles and text of the world renderers). With
// --screenshot it draws offscreen and writes the PNG; with --frames in a window it exits after
// that many frames (0: right after the window's first frame).
#include "app/AppOptions.h"

namespace pellix::app {

int RunGallery(const AppOptions& options);

// Scene builders (also used by the render tests and benchmarks).
void BuildGalleryScene();
void BuildTestCardScene();

}  // namespace pellix::app
