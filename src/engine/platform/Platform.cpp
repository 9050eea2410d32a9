#include "engine/platform/Platform.h"

#include <algorithm>
#include <chrono>

#include "engine/scene/Engine.h"

namespace pellix::engine {

int Platform::Run() {
    double last = Seconds();
    while (!Engine::quitRequested()) {
        const double now = Seconds();
        float dt = float(now - last);
        last = now;
        dt = std::clamp(dt, 0.0f, 0.1f);
        Engine::Frame(dt);
        Idle();
    }
    return 0;
}

int64_t Platform::RunFrames(int64_t frames, float dt,
                            const std::function<bool(int64_t frame)>& afterFrame) {
    int64_t run = 0;
    for (int64_t frame = 0; frame < frames && !Engine::quitRequested(); ++frame) {
        Engine::Frame(dt);
        ++run;
        if (afterFrame && !afterFrame(frame)) break;
    }
    return run;
}

std::shared_ptr<AssetReader> Platform::PackageReader() {
    return std::make_shared<FolderAssetReader>();
}

DataFolder::Result Platform::ResolveDataFolder(const std::optional<std::string>& requested) {
    return engine::DataFolder::Resolve(requested);
}

double Platform::Seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace pellix::engine
