#pragma once
// --headless --autoplay: the bot plays levels without a window and prints one line for each.
#include "app/AppOptions.h"

namespace pellix::engine {
class HeadlessPlatform;
}

namespace pellix::app {

// pellix --headless --level N --seed S --autoplay [--max-seconds T] --json, or --levels A-B for
// a run of levels. Exit status 0 when every level was played to an end, 1 when one could not be
// built or stayed undecided.
int RunHeadless(const AppOptions& options);
// The same on the given platform: its package reader is installed, and every level runs on its
// frame loop.
int RunHeadless(const AppOptions& options, engine::HeadlessPlatform& platform);

}  // namespace pellix::app
