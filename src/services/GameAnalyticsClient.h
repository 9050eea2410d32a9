#pragma once
// GameAnalytics over its collector REST protocol: a session first calls <endpoint>/v2/<game
// key>/init; once the collector has answered that the game is enabled, events (JSON objects) are
// posted as one JSON array to <endpoint>/v2/<game key>/events. Every request carries the header
// "Authorization" = base64 of the HMAC-SHA256 of the exact body under the game's secret key.
// Events go through the persistent EventQueue whatever the collector's state, so nothing is lost
// offline; without a game key and secret key the client is off and keeps nothing.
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

// Whether a session-init answer's body switches the game off: only a plain "enabled": false does.
// Any other answer (not JSON, not an object, the member missing or of another type) says nothing
// the client can act on and is ignored, with a console line when it was unreadable.
bool GameAnalyticsInitSwitchesOff(std::string_view body);

class GameAnalyticsClient {
public:
    static constexpr std::string_view kSink = "gameanalytics";

    // `sessionNumber` is the launch count of the installation; `userId` a stable install id.
    GameAnalyticsClient(const ServiceSettings& settings, EventQueue& queue,
                        pellix::engine::Http& http, std::string userId, int sessionNumber);
    ~GameAnalyticsClient();
    GameAnalyticsClient(const GameAnalyticsClient&) = delete;
    GameAnalyticsClient& operator=(const GameAnalyticsClient&) = delete;

    bool Enabled() const { return enabled_; }
    // Queues the session's start event (once); the events of a session follow it.
    void StartSession(int64_t utcMs);
    // Queues the session's end with its length (the game went to the background); the next
    // StartSession begins a new session.
    void EndSession(int64_t utcMs);

    void NewDesignEvent(std::string_view eventId, float value, int64_t utcMs);
    void NewResourceEvent(GAResourceFlowType flow, std::string_view currency, float amount,
                          std::string_view itemType, std::string_view itemId, int64_t utcMs);
    void NewProgressionEvent(GAProgressionStatus status, std::string_view p1, std::string_view p2,
                             std::string_view p3, int score, int64_t utcMs);

    void Update(double monotonicSeconds, int64_t utcMs);
    EventSender* Sender() { return sender_.get(); }

    enum class InitState { Waiting, InFlight, Enabled, Disabled };
    InitState Init() const { return initState_; }
    int InitFailures() const { return initFailures_; }
    const std::string& SessionId() const { return sessionId_; }

private:
    void Add(nlohmann::ordered_json event, int64_t utcMs);
    void StartInit(double monotonicSeconds);
    int NextAttempt(const std::string& progression, bool increment, bool reset);

    bool enabled_ = false;
    std::string secretKey_;
    std::string eventsUrl_;
    std::string build_;
    std::string userId_;
    std::string sessionId_;
    int sessionNumber_ = 1;
    bool sessionStarted_ = false;
    int64_t sessionStartMs_ = 0;
    EventQueue& queue_;
    std::unique_ptr<EventSender> sender_;

    pellix::engine::Http& http_;
    std::string initUrl_;
    InitState initState_ = InitState::Waiting;
    double nextInitAt_ = 0;
    int initFailures_ = 0;
    std::shared_ptr<GameAnalyticsClient*> self_;  // the init answer reaches only a live client
};

}  // namespace Nimbrel
