/*
 * Runs one bot-played level: a BoardSession provides the input and decides after each frame
 * whether to go on, while the platform supplies the fixed-step frames.
 */
#include "app/HeadlessPlay.h"

#include "engine/platform/headless/HeadlessPlatform.h"

namespace pellix {

HeadlessResult PlayLevelHeadless(const HeadlessOptions& options) {
    engine::HeadlessPlatform platform;
    return PlayLevelHeadless(platform, options);
}

HeadlessResult PlayLevelHeadless(engine::HeadlessPlatform& platform,
                                 const HeadlessOptions& options) {
    BoardSession session(options);
    // Nothing has been installed on the platform yet, so this exit needs no Uninstall.
    if (!session.built()) return session.Finish(options.dt);
    platform.SetScreen(options.screenWidth, options.screenHeight, &session.input(),
                       /*bare=*/true);
    platform.Install();
    // The cast drops a partial frame: 10 s at a step of 0.25 gives 40 frames.
    const auto maxFrames = static_cast<int64_t>(options.maxSeconds / options.dt);
    platform.RunFrames(maxFrames, options.dt, [&session](int64_t) { return session.AfterFrame(); });
    platform.Uninstall();
    return session.Finish(options.dt);
}

}  // namespace pellix
