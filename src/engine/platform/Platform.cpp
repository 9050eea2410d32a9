/*
 * Runs engine frames, either timed by the Seconds() clock or at a step the caller fixes, checks
 * web addresses before handing them on, and gives desktop defaults for the package reader and data
 * folder.
 */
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
        // A 2.5 s gap becomes a step of 0.1; the lower bound guards against an overridden clock
        // stepping back.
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
        // The frame is already counted, so stopping at index 4 returns 5.
        if (afterFrame && !afterFrame(frame)) break;
    }
    return run;
}

bool Platform::IsWebAddress(std::string_view url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>') return false;
    return url.find("://") + 3 < url.size();
}

bool Platform::OpenUrl(const std::string& url) {
    return IsWebAddress(url) && OpenPage(url);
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
