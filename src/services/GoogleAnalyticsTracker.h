#pragma once
// The Google Analytics tracker over its measurement protocol: each hit is one line of URL-encoded
// parameters, up to 20 lines posted to <endpoint>/batch. Hits go through the persistent
// EventQueue; the queue time ("qt") tells the collector how long a hit waited on the device, and
// the cache buster ("z") carries the hit's own id, so a batch sent twice can be recognised.
#include <memory>
#include <string>
#include <string_view>

#include "services/EventQueue.h"
#include "services/EventSender.h"
#include "services/Settings.h"

namespace Nimbrel {

// The tracker's configuration, as the analytics component sets it before starting it.
struct GoogleAnalyticsConfig {
    std::string bundleVersion;
    bool anonymizeIP = true;
    std::string bundleIdentifier;
    std::string productName;
    bool dontCollectAdvertisingId =
        false;                  // collection on: an id is sent when the platform has one
    int sessionTimeout = 1800;  // seconds without a hit that end a session
    enum class LogLevel { Verbose, Info, Warning, Error } logLevel = LogLevel::Warning;
    int dispatchPeriod = 5;     // seconds between sends of the queued hits
    int sampleFrequency = 100;  // per cent of installations that report
    std::string androidTrackingCode;
    std::string endpoint;
};

// Percent-encoding of everything but the unreserved characters.
std::string UrlEncode(std::string_view text);

class GoogleAnalyticsTracker {
public:
    static constexpr std::string_view kSink = "googleanalytics";

    // `clientId` identifies the installation (a stable random id).
    GoogleAnalyticsTracker(GoogleAnalyticsConfig config, EventQueue& queue,
                           pellix::engine::Http& http, std::string clientId);

    // Starts sending (the tracker's object becoming active); hits are kept from then on.
    void Start();
    bool Enabled() const { return enabled_; }
    bool Started() const { return started_; }

    void LogScreen(std::string_view title, int64_t utcMs);
    void LogEvent(std::string_view category, std::string_view action, std::string_view label,
                  int64_t value, int64_t utcMs);

    void Update(double monotonicSeconds, int64_t utcMs);
    EventSender* Sender() { return sender_.get(); }
    const GoogleAnalyticsConfig& Config() const { return config_; }
    // The platform's advertising id, sent while collection is on (the desktop has none).
    std::string advertisingId;

private:
    void Hit(std::string params, int64_t utcMs);

    GoogleAnalyticsConfig config_;
    EventQueue& queue_;
    pellix::engine::Http& http_;
    std::string clientId_;
    bool enabled_ = false;
    bool started_ = false;
    int64_t lastHitMs_ = 0;
    std::unique_ptr<EventSender> sender_;
};

}  // namespace Nimbrel
