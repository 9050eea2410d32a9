#pragma once
// Messages from the native plugin to named receivers of the game: (receiver, method, text). The
// plugin may post from any thread (the Android runtime calls back on its own threads); the frame
// loop delivers them on the main thread, between frames, by calling DispatchPending() once.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Nimbrel {

struct PluginMessage {
    std::string receiver;  // scene object name: "NimbrelManager", "AdManager"
    std::string method;    // "RemoteConfigCallback", "OnRewardedLoaded", …
    std::string data;
};

class MessageQueue {
public:
    using Handler = std::function<void(const std::string& method, const std::string& data)>;

    // Thread-safe.
    static void Post(std::string receiver, std::string method, std::string data);

    // Main thread. One handler per receiver name; a later registration replaces it.
    static void Register(const std::string& receiver, Handler handler);
    static void Unregister(const std::string& receiver);

    // Main thread, once per frame: delivers every message posted before this call, in order.
    // Messages posted while delivering wait for the next frame. A message for a receiver that
    // does not exist is dropped, as the platform drops a message to a missing object.
    // Returns how many were delivered.
    static size_t DispatchPending();

    static size_t PendingCount();
    // Tests: forget receivers and messages.
    static void Reset();
};

}  // namespace Nimbrel
