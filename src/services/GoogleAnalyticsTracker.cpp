/*
 * Builds URL-encoded hit lines, stores them in the persistent queue and lets a sender post them in
 * batches. LogScreen and LogEvent supply only their own parameters; Hit puts the shared ones
 * around them and enqueues the line. Whether the tracker is enabled is settled once in the
 * constructor, but the sender exists only after Start, so hits logged before Start are dropped.
 */
#include "services/GoogleAnalyticsTracker.h"

#include <iostream>

namespace Nimbrel {

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned, or c >> 4 could be a negative index for non-ASCII text. A space
    // becomes %20 and a UTF-8 "é" becomes %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {
// Stable per installation: whether this installation is in the reporting sample.
bool InSample(std::string_view clientId, int percent) {
    if (percent >= 100) return true;
    if (percent <= 0) return false;
    // No randomness is involved: the same id gives the same remainder from 0 to 99 at each launch.
    // At 25 per cent, remainders 0 to 24 report.
    uint32_t h = 2166136261u;
    for (unsigned char c : clientId)
        h = (h ^ c) * 16777619u;
    return static_cast<int>(h % 100) < percent;
}
}  // namespace

GoogleAnalyticsTracker::GoogleAnalyticsTracker(GoogleAnalyticsConfig config, EventQueue& queue,
                                               pellix::engine::Http& http, std::string clientId)
    : config_(std::move(config)), queue_(queue), http_(http), clientId_(std::move(clientId)) {
    enabled_ = IsTrackingCode(config_.androidTrackingCode) && !config_.endpoint.empty() &&
               queue_.IsOpen() && InSample(clientId_, config_.sampleFrequency);
}

// started_ is set even for a disabled tracker; Hit therefore checks both flags.
void GoogleAnalyticsTracker::Start() {
    if (started_) return;
    started_ = true;
    if (!enabled_) return;
    sender_ = std::make_unique<EventSender>(
        queue_, http_, std::string(kSink),
        [this](const std::vector<QueuedEvent>& events, int64_t nowMs) {
            OutgoingBatch b;
            b.url = config_.endpoint + "/batch";
            for (const auto& e : events) {
                // The wait is worked out when the batch is built, not when the hit is stored:
                // created at 1000 and sent at 6000 gives qt=5000. A clock set back gives 0.
                const int64_t waited = std::max<int64_t>(0, nowMs - e.createdMs);
                b.body += e.payload + "&qt=" + std::to_string(waited) + "\n";
            }
            b.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
            return b;
        });
    sender_->batchSize = 20;  // the protocol's limit per batch request
    sender_->dispatchPeriod = config_.dispatchPeriod;
}

void GoogleAnalyticsTracker::Hit(std::string params, int64_t utcMs) {
    if (!enabled_ || !started_) return;
    const std::string id = NewUuid();
    std::string p =
        "v=1&tid=" + UrlEncode(config_.androidTrackingCode) + "&cid=" + UrlEncode(clientId_) + "&" +
        params + "&an=" + UrlEncode(config_.productName) +
        "&av=" + UrlEncode(config_.bundleVersion) + "&aid=" + UrlEncode(config_.bundleIdentifier);
    if (config_.anonymizeIP) p += "&aip=1";
    if (!config_.dontCollectAdvertisingId && !advertisingId.empty())
        p += "&adid=" + UrlEncode(advertisingId);
    // Marks a new session on this object's first hit or after a gap longer than the timeout. With
    // 1800 seconds, a gap of exactly 1800000 ms still continues the session. Widening before the
    // multiplication prevents int overflow.
    if (lastHitMs_ == 0 || utcMs - lastHitMs_ > int64_t(config_.sessionTimeout) * 1000)
        p += "&sc=start";
    lastHitMs_ = utcMs;
    p += "&z=" + id;
    queue_.Enqueue(kSink, id, p, utcMs);
}

void GoogleAnalyticsTracker::LogScreen(std::string_view title, int64_t utcMs) {
    Hit("t=screenview&cd=" + UrlEncode(title), utcMs);
}

void GoogleAnalyticsTracker::LogEvent(std::string_view category, std::string_view action,
                                      std::string_view label, int64_t value, int64_t utcMs) {
    Hit("t=event&ec=" + UrlEncode(category) + "&ea=" + UrlEncode(action) +
            "&el=" + UrlEncode(label) + "&ev=" + std::to_string(value),
        utcMs);
}

void GoogleAnalyticsTracker::Update(double monotonicSeconds, int64_t utcMs) {
    if (sender_) sender_->Update(monotonicSeconds, utcMs);
}

}  // namespace Nimbrel
