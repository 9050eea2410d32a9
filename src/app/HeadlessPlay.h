#pragma once
// The bot plays one level with no window: a BoardSession over the headless platform's frame
// loop at a fixed step, until the level ends or the game-time limit is reached.
#include "board/BoardSession.h"

namespace pellix {

namespace engine {
class HeadlessPlatform;
}

// Needs StaticData::gameSettings. Leaves the engine reset when it returns.
HeadlessResult PlayLevelHeadless(engine::HeadlessPlatform& platform,
                                 const HeadlessOptions& options);
// The same on a headless platform of its own.
HeadlessResult PlayLevelHeadless(const HeadlessOptions& options);

}  // namespace pellix
