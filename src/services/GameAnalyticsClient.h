#pragma once
// GameAnalytics over its collector REST protocol: events are JSON objects, posted as one JSON
// array to <endpoint>/v2/<game key>/events with the header "Authorization" = base64 of the
// HMAC-SHA256 of the exact body under the game's secret key. Events go through the persistent
// EventQueue; without a game key and secret key the client is off and keeps nothing.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "services/EventQueue.h"
#include "services/EventSender.h"
#include "services/Settings.h"

namespace Nimbrel {

enum class GAProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class GAResourceFlowType { Undefined = 0, Source = 1, Sink = 2 };

// base64(HMAC-SHA256(key, body)).
std::string GameAnalyticsSignature(std::string_view body, std::string_view secretKey);

class GameAnalyticsClient {
public:
    static constexpr std::string_view kSink = "gameanalytics";

    // `sessionNumber` is the launch count of the installation; `userId` a stable install id.
    GameAnalyticsClient(const ServiceSettings& settings, EventQueue& queue,
                        pellix::engine::Http& http, std::string userId, int sessionNumber);

    bool Enabled() const { return enabled_; }
    // Queues the session's start event (once); the events of a session follow it.
    void StartSession(int64_t utcMs);

    void NewDesignEvent(std::string_view eventId, float value, int64_t utcMs);
    void NewResourceEvent(GAResourceFlowType flow, std::string_view currency, float amount,
                          std::string_view itemType, std::string_view itemId, int64_t utcMs);
    void NewProgressionEvent(GAProgressionStatus status, std::string_view p1, std::string_view p2,
                             std::string_view p3, int score, int64_t utcMs);

    void Update(double monotonicSeconds, int64_t utcMs);
    EventSender* Sender() { return sender_.get(); }
    const std::string& SessionId() const { return sessionId_; }

private:
    void Add(nlohmann::ordered_json event, int64_t utcMs);

    bool enabled_ = false;
    std::string secretKey_;
    std::string eventsUrl_;
    std::string build_;
    std::string userId_;
    std::string sessionId_;
    int sessionNumber_ = 1;
    bool sessionStarted_ = false;
    EventQueue& queue_;
    std::unique_ptr<EventSender> sender_;
};

}  // namespace Nimbrel
