#pragma once
// `pellix [--level N] [--window WxH] [--data-dir DIR] [--autoplay]`: the game on a board in a
// window. `pellix --screenshot FILE.png --level N --frames F [--seed S]`: the board offscreen,
// with the autoplayer at the controls, written as a PNG after F frames.
#include "app/AppOptions.h"

namespace pellix::app {

int RunBoard(const AppOptions& options);
// Whether a window can be opened at all (a display is named in the environment).
bool HasDisplay();

}  // namespace pellix::app
