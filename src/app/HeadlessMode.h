#pragma once
// --headless --autoplay: the bot plays one level without a window and prints one JSON line.
#include "app/AppOptions.h"

namespace pellix::app {

// pellix --headless --level N --seed S --autoplay [--max-seconds T] --json
// Exit status 0 when the level was played (won or not), 1 when it could not be built.
int RunHeadless(const AppOptions& options);

}  // namespace pellix::app
