#pragma once
// The composition root's two decisions, made here and nowhere else: which platform a run gets,
// and which reader the package's files come through.
#include <memory>

#include "engine/platform/Platform.h"

namespace pellix::app {

// A window (or, with options.offscreen, a picture in memory) on SDL. When no window can be
// opened it says so and draws offscreen instead, so a command never stops for want of a
// display. Null when not even an offscreen renderer can be made.
std::unique_ptr<engine::Platform> OpenScreen(engine::PlatformOptions options);

// Reads the package through the platform's reader from now on (engine::Assets).
void UsePackageOf(engine::Platform& platform);

}  // namespace pellix::app
