#pragma once
// The maker's native plugin as the game sees it: instance methods called by name with text and
// 32-bit integer arguments, nothing returned. Answers come back later as messages through
// MessageQueue. Two implementations: the desktop plugin (DesktopNativePlugin) and the Android
// bridge to orvelan.nimbrel.android.NimbrelManager (android/AndroidNativePlugin).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace Nimbrel {

using PluginArg = std::variant<std::string, int32_t>;

class NativePlugin {
public:
    virtual ~NativePlugin() = default;
    // Calls the plugin method `method` with `args` in order ("IAP", {990000, "EUR", "t-1"}).
    virtual void Call(std::string_view method, std::initializer_list<PluginArg> args = {}) = 0;
    // Once per frame on the main thread, with the frame's unscaled seconds (timers, overlays).
    virtual void Update(float /*deltaSeconds*/) {}
};

}  // namespace Nimbrel
