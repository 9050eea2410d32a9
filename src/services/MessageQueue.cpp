/*
 * Keeps posted messages in one process-wide state until the main thread hands them to the handler
 * registered under the receiver's name. Post and DispatchPending share the pending list under a
 * mutex, while handlers run with that mutex released.
 */
#include "services/MessageQueue.h"

#include <map>

namespace Nimbrel {
namespace {
struct State {
    std::mutex mutex;  // guards pending only; handlers live on the main thread
    std::vector<PluginMessage> pending;
    std::map<std::string, MessageQueue::Handler, std::less<>> receivers;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void MessageQueue::Post(std::string receiver, std::string method, std::string data) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.pending.push_back({std::move(receiver), std::move(method), std::move(data)});
}

void MessageQueue::Register(const std::string& receiver, Handler handler) {
    S().receivers[receiver] = std::move(handler);
}

void MessageQueue::Unregister(const std::string& receiver) {
    S().receivers.erase(receiver);
}

size_t MessageQueue::DispatchPending() {
    auto& s = S();
    std::vector<PluginMessage> batch;
    {
        std::lock_guard lock(s.mutex);
        // Taking the whole list at once lets a handler call Post without deadlocking; its message
        // lands in the emptied list.
        batch.swap(s.pending);
    }
    size_t delivered = 0;
    for (const auto& m : batch) {
        auto it = s.receivers.find(m.receiver);
        // Calling an empty std::function would throw, so such a receiver counts as missing and its
        // message is not counted.
        if (it == s.receivers.end() || !it->second) continue;
        // Copy: a handler may unregister its own receiver.
        Handler h = it->second;
        h(m.method, m.data);
        ++delivered;
    }
    return delivered;
}

size_t MessageQueue::PendingCount() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.pending.size();
}

void MessageQueue::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.pending.clear();
    s.receivers.clear();
}

}  // namespace Nimbrel
