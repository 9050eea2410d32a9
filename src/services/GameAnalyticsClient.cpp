/*
 * Turns sessions and game events into JSON objects, stores them in the persistent queue and has
 * them posted in signed batches. The event methods build their own fields and end in Add, which
 * stamps the shared ones and enqueues the text. Sending waits for the init request: Update drives
 * it from Waiting through InFlight to Enabled or Disabled, and runs the sender only in Enabled.
 * Queueing does not look at that state, so events recorded before the answer stay stored until
 * sending is allowed.
 */
#include "services/GameAnalyticsClient.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/io/JsonText.h"

namespace Nimbrel {

std::string GameAnalyticsSignature(std::string_view body, std::string_view secretKey) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    HMAC(EVP_sha256(), secretKey.data(), static_cast<int>(secretKey.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &macLen);
    // Base64 needs four characters for each started group of three bytes, and EVP_EncodeBlock also
    // writes a closing NUL. The 32-byte MAC gives 4 * 11 + 1 = 45 here; the returned length is 44,
    // so the resize below cuts the NUL off.
    std::string out(4 * ((macLen + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac,
                                  static_cast<int>(macLen));
    out.resize(n);
    return out;
}

// False covers a plain true as well as every answer that cannot be used, so StartInit treats a
// successful response with an odd body as Enabled.
bool GameAnalyticsInitSwitchesOff(std::string_view body) {
    std::string why;
    const auto answer = pellix::engine::ParseJson(body, &why);
    if (!answer.is_object()) {
        std::cerr << "Nimbrel: the GameAnalytics session answer is unreadable ("
                  << (why.empty() ? "not a JSON object" : why) << "); ignored\n";
        return false;
    }
    const auto it = answer.find("enabled");
    if (it == answer.end()) return false;
    if (!it->is_boolean()) {
        std::cerr << "Nimbrel: the GameAnalytics session answer's \"enabled\" is not true or "
                     "false; ignored\n";
        return false;
    }
    return !it->get<bool>();
}

namespace {
const char* ProgressionName(GAProgressionStatus s) {
    switch (s) {
        case GAProgressionStatus::Start:
            return "Start";
        case GAProgressionStatus::Complete:
            return "Complete";
        case GAProgressionStatus::Fail:
            return "Fail";
        default:
            return "";
    }
}

std::string Platform() {
#ifdef __ANDROID__
    return "android";
#else
    return "linux";
#endif
}
}  // namespace

GameAnalyticsClient::GameAnalyticsClient(const ServiceSettings& settings, EventQueue& queue,
                                         pellix::engine::Http& http, std::string userId,
                                         int sessionNumber)
    : enabled_(settings.GameAnalyticsEnabled() && queue.IsOpen()),
      secretKey_(settings.gameAnalyticsSecretKey),
      eventsUrl_(settings.gameAnalyticsEndpoint + "/v2/" + settings.gameAnalyticsGameKey +
                 "/events"),
      build_(settings.appVersion),
      userId_(std::move(userId)),
      sessionId_(NewUuid()),
      sessionNumber_(sessionNumber),
      queue_(queue),
      http_(http),
      initUrl_(settings.gameAnalyticsEndpoint + "/v2/" + settings.gameAnalyticsGameKey + "/init"),
      self_(std::make_shared<GameAnalyticsClient*>(this)) {
    // A disabled client has no sender and Sender() returns null, which is why Update tests
    // enabled_ before it touches sender_.
    if (!enabled_) return;
    sender_ = std::make_unique<EventSender>(
        queue_, http, std::string(kSink), [this](const std::vector<QueuedEvent>& events, int64_t) {
            // The stored objects are spliced as they are: the signature covers these exact bytes.
            OutgoingBatch b;
            b.url = eventsUrl_;
            b.body = "[";
            // Commas go only between payloads: two stored objects become [{...},{...}].
            for (size_t i = 0; i < events.size(); ++i) {
                if (i) b.body += ',';
                b.body += events[i].payload;
            }
            b.body += ']';
            // Signed only after the closing bracket is in place; a later change to b.body would no
            // longer match the header.
            b.headers = {{"Content-Type", "application/json"},
                         {"Authorization", GameAnalyticsSignature(b.body, secretKey_)}};
            return b;
        });
    sender_->dispatchPeriod = 8.0;
}

// A second call within a running session does nothing. The constructor has already made the first
// session's id, so a new one is needed only when an earlier start time is present; EndSession
// leaves that time set for this purpose.
void GameAnalyticsClient::StartSession(int64_t utcMs) {
    if (!enabled_ || sessionStarted_) return;
    if (sessionStartMs_ != 0) sessionId_ = NewUuid();  // coming back: a new session
    sessionStarted_ = true;
    sessionStartMs_ = utcMs;
    nlohmann::ordered_json e;
    e["category"] = "user";  // the session start
    Add(std::move(e), utcMs);
}

// Stamps the shared fields and stores the event as text. The same id goes into the payload and to
// the queue, and the session id is the one current at this moment, so later session changes do not
// touch stored events.
void GameAnalyticsClient::Add(nlohmann::ordered_json e, int64_t utcMs) {
    const std::string id = NewUuid();
    // The annotations every event carries; the id lets the collector drop a batch sent twice.
    e["v"] = 2;
    e["event_uuid"] = id;
    e["user_id"] = userId_;
    e["session_id"] = sessionId_;
    e["session_num"] = sessionNumber_;
    // Whole seconds for the collector, while the queue below gets the full milliseconds:
    // 1700000000123 is sent as 1700000000.
    e["client_ts"] = utcMs / 1000;
    e["sdk_version"] = "rest api v2";
    e["os_version"] = Platform();
    e["manufacturer"] = "unknown";
    e["device"] = "unknown";
    e["platform"] = Platform();
    e["build"] = build_;
    queue_.Enqueue(kSink, id, e.dump(), utcMs);
}

void GameAnalyticsClient::EndSession(int64_t utcMs) {
    if (!enabled_ || !sessionStarted_) return;
    sessionStarted_ = false;
    nlohmann::ordered_json e;
    e["category"] = "session_end";
    // Whole seconds, held at zero in case the clock was set back: a start at 10000 and an end at
    // 75900 give 65, an end at 9000 gives 0.
    e["length"] = std::max<int64_t>(0, (utcMs - sessionStartMs_) / 1000);
    Add(std::move(e), utcMs);
}

void GameAnalyticsClient::NewDesignEvent(std::string_view eventId, float value, int64_t utcMs) {
    if (!enabled_) return;
    nlohmann::ordered_json e;
    e["category"] = "design";
    e["event_id"] = std::string(eventId);
    // JSON has no form for NaN or infinity, so such a value is left out and the event is still
    // queued.
    if (std::isfinite(value)) e["value"] = value;
    Add(std::move(e), utcMs);
}

void GameAnalyticsClient::NewResourceEvent(GAResourceFlowType flow, std::string_view currency,
                                           float amount, std::string_view itemType,
                                           std::string_view itemId, int64_t utcMs) {
    if (!enabled_) return;
    nlohmann::ordered_json e;
    e["category"] = "resource";
    // Everything but Sink is reported as Source, Undefined included. A sink of coins for a hat
    // from the shop reads "Sink:coins:shop:hat".
    e["event_id"] = std::string(flow == GAResourceFlowType::Sink ? "Sink" : "Source") + ":" +
                    std::string(currency) + ":" + std::string(itemType) + ":" + std::string(itemId);
    // The amount field is always present here, so a non-finite number becomes 0 instead of being
    // left out as in NewDesignEvent.
    e["amount"] = std::isfinite(amount) ? amount : 0.0f;
    Add(std::move(e), utcMs);
}

void GameAnalyticsClient::NewProgressionEvent(GAProgressionStatus status, std::string_view p1,
                                              std::string_view p2, std::string_view p3, int score,
                                              int64_t utcMs) {
    if (!enabled_) return;
    std::string id = ProgressionName(status);
    // The first empty part ends the id, and parts after it are dropped: "w1", "", "l3" with Start
    // gives "Start:w1".
    for (std::string_view p : {p1, p2, p3}) {
        if (p.empty()) break;
        id += ':';
        id += p;
    }
    nlohmann::ordered_json e;
    e["category"] = "progression";
    e["event_id"] = id;
    // Attempts are counted per progression across launches: each start is one, a completion
    // reports the count and starts it over.
    const std::string progression =
        id.substr(id.find(':') == std::string::npos ? id.size() : id.find(':') + 1);
    if (status == GAProgressionStatus::Start) NextAttempt(progression, true, false);
    if (status == GAProgressionStatus::Complete || status == GAProgressionStatus::Fail) {
        // Start, Fail, Start, Complete reports attempt 1 for the failure and 2 for the completion,
        // which then stores 0. The lower bound of 1 covers an end whose start was not counted.
        e["attempt_num"] =
            std::max(1, NextAttempt(progression, false, status == GAProgressionStatus::Complete));
        e["score"] = score;
    }
    Add(std::move(e), utcMs);
}

// An init answer may arrive after the client is gone. Its callback holds only a weak pointer to
// this cell, so it finds either no cell or a null client and returns.
GameAnalyticsClient::~GameAnalyticsClient() {
    *self_ = nullptr;
}

void GameAnalyticsClient::StartInit(double monotonicSeconds) {
    nlohmann::ordered_json body;
    body["platform"] = Platform();
    body["os_version"] = Platform();
    body["sdk_version"] = "rest api v2";
    std::string text = body.dump();
    // The signature must be taken before text is moved into the request below.
    pellix::engine::HttpHeaders headers = {
        {"Content-Type", "application/json"},
        {"Authorization", GameAnalyticsSignature(text, secretKey_)}};
    // Set before Post, so that Update starts no second request and the state written by the
    // callback is not overwritten afterwards.
    initState_ = InitState::InFlight;
    std::weak_ptr<GameAnalyticsClient*> weak = self_;
    // Like the events, the signed request goes to the configured collector only.
    pellix::engine::HttpOptions options;
    options.followRedirects = false;
    http_.Post(
        initUrl_, std::move(text), std::move(headers),
        [weak, monotonicSeconds](const pellix::engine::HttpOperation& op) {
            auto alive = weak.lock();
            if (!alive || !*alive) return;
            GameAnalyticsClient& c = **alive;
            if (op.Succeeded()) {
                // Both outcomes are final for this client, because Update starts an init request
                // only from Waiting.
                c.initState_ = GameAnalyticsInitSwitchesOff(op.Text()) ? InitState::Disabled
                                                                       : InitState::Enabled;
                if (c.initState_ == InitState::Disabled)
                    std::cerr << "Nimbrel: GameAnalytics has this game switched off; "
                                 "events are kept\n";
                return;
            }
            // Offline or refused: try again later, waiting longer each time.
            c.initState_ = InitState::Waiting;
            ++c.initFailures_;
            // The delay doubles from 2 seconds up to a cap of 600: 2, 4, 8 and so on to 512 at the
            // ninth failure, then 600. It counts from the time at which the failed request was
            // started.
            c.nextInitAt_ =
                monotonicSeconds + std::min(600.0, 2.0 * std::pow(2.0, c.initFailures_ - 1));
        },
        options);
}

// nextInitAt_ begins at 0, so the first call with a non-negative time already sends the init
// request.
void GameAnalyticsClient::Update(double monotonicSeconds, int64_t utcMs) {
    if (!enabled_) return;
    if (initState_ == InitState::Waiting && monotonicSeconds >= nextInitAt_)
        StartInit(monotonicSeconds);
    if (initState_ == InitState::Enabled) sender_->Update(monotonicSeconds, utcMs);
}

// Returns the count after an increment but before a reset, so a completion still learns how many
// attempts it took. The count lives in the queue's metadata rather than in this object, and atoi
// reads an empty text as 0.
int GameAnalyticsClient::NextAttempt(const std::string& progression, bool increment, bool reset) {
    const std::string key = "attempts:" + progression;
    int n = std::atoi(queue_.GetMeta(key).c_str());
    if (increment) queue_.SetMeta(key, std::to_string(++n));
    if (reset) queue_.SetMeta(key, "0");
    return n;
}

}  // namespace Nimbrel
