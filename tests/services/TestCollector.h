/*
 * Runs an HTTP server on its own thread and handles an analytics request in order: choose a
 * status, log the request, then on a 2xx parse the body and keep events with a new id. Tests queue
 * statuses beforehand and read copies through getters that share one mutex with the handlers. The
 * public settings are read on server threads, so they should be assigned before requests start.
 * Both protocols draw on the same status list and receipt counts.
 */
#pragma once
// A collector on 127.0.0.1 for the analytics tests: it speaks both protocols the game sends
// (GameAnalytics' JSON batches with their signature, Google Analytics' line batches), keeps every
// event it received, and drops repeats by the event's id as a real collector does.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/GameAnalyticsClient.h"

namespace services_test {

class TestCollector {
public:
    explicit TestCollector(std::string secretKey = "test-secret") : secret_(std::move(secretKey)) {
        server_.Post(R"(/v2/([^/]+)/events)",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         OnGameAnalytics(req, res);
                     });
        server_.Post(R"(/v2/([^/]+)/init)", [this](const httplib::Request& req,
                                                   httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const bool signed_ = req.get_header_value("Authorization") ==
                                 Nimbrel::GameAnalyticsSignature(req.body, secret_);
            // With exceptions turned off, malformed JSON gives a discarded value that fails
            // is_object(), so it is answered with 401 instead of throwing out of the handler.
            auto doc = nlohmann::json::parse(req.body, nullptr, false);
            // Counted before the checks, so InitCalls() includes refused requests while
            // InitAccepted() counts the 200 answers only.
            ++initCalls_;
            // Returning here leaves the scripted statuses untouched: with {500} queued, an
            // unsigned init gets 401 and the next signed one still gets the 500.
            if (!signed_ || !doc.is_object() || !doc.contains("platform")) {
                res.status = 401;
                return;
            }
            res.status = initStatuses_.empty() ? 200 : initStatuses_.front();
            if (!initStatuses_.empty()) initStatuses_.erase(initStatuses_.begin());
            if (res.status == 200) {
                ++initAccepted_;
                // initBody goes out verbatim, so a test can send something that is not valid JSON.
                res.set_content(
                    initBody ? *initBody
                             : nlohmann::json{{"enabled", gameEnabled}, {"server_ts", 1}}.dump(),
                    "application/json");
            }
        });
        server_.Post("/batch", [this](const httplib::Request& req, httplib::Response& res) {
            OnGoogleAnalytics(req, res);
        });
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.status = configStatus;
            res.set_content(configBody, "application/json");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        // Binding happens before the thread starts, so the port picked by the system is known and
        // Url() is usable once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the accept loop, so the destructor's stop() has a running server to end.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestCollector() {
        // stop() must precede join(), because the thread sits in listen_after_bind() until the
        // server stops.
        server_.stop();
        thread_.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }

    // The status of the next answers (200 when the list runs out).
    void AnswerWith(std::vector<int> statuses) {
        // Replaces what is left of an earlier list. After AnswerWith({503, 200}) the first counted
        // request gets 503, the second 200, and later ones the default 200.
        std::lock_guard lock(mutex_);
        statuses_ = std::move(statuses);
    }
    // Called inside the request handler after the batch was accepted, before answering.
    std::function<void(int requestNumber)> beforeAnswer;

    struct Request {
        std::string path;
        std::string body;
        std::string authorization;
        // Stays false for /batch requests, which carry no signature check.
        bool signatureOk = false;
        int status = 0;
    };
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Accepted GameAnalytics events, first receipt of each id only.
    std::vector<nlohmann::json> GameAnalyticsEvents() const {
        std::lock_guard lock(mutex_);
        return gaEvents_;
    }
    // Accepted Google Analytics hits (parameter maps), first receipt of each id only.
    std::vector<std::map<std::string, std::string>> Hits() const {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    std::map<std::string, int> Receipts() const {
        // Counts accepted arrivals for each id, so a value of 2 means the sender repeated an event
        // that was already taken.
        std::lock_guard lock(mutex_);
        return receipts_;
    }
    size_t RequestCount() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

    void AnswerInitWith(std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        initStatuses_ = std::move(statuses);
    }
    int InitCalls() const {
        std::lock_guard lock(mutex_);
        return initCalls_;
    }
    int InitAccepted() const {
        std::lock_guard lock(mutex_);
        return initAccepted_;
    }
    bool gameEnabled = true;
    // When set, the init is answered with this body instead of the usual object.
    std::optional<std::string> initBody;

    int configStatus = 200;
    std::string configBody = R"({"speed_slow":"0.7"})";

private:
    // The caller must hold mutex_. It is not recursive, so locking it again here would deadlock.
    int NextStatus() {
        if (statuses_.empty()) return 200;
        int s = statuses_.front();
        statuses_.erase(statuses_.begin());
        return s;
    }

    void OnGameAnalytics(const httplib::Request& req, httplib::Response& res) {
        int number = 0;
        {
            // The lock covers only this block and is released before beforeAnswer runs.
            std::lock_guard lock(mutex_);
            Request r{req.path, req.body, req.get_header_value("Authorization"), false, 0};
            r.signatureOk = r.authorization == Nimbrel::GameAnalyticsSignature(req.body, secret_);
            // A bad signature gets 401 without calling NextStatus(), so it does not use up a
            // scripted status.
            r.status = r.signatureOk ? NextStatus() : 401;
            res.status = r.status;
            requests_.push_back(r);
            number = int(requests_.size());
            // Integer division maps 200 to 299 onto 2, so refused batches are logged but none of
            // their events is counted.
            if (r.status / 100 == 2) {
                auto doc = nlohmann::json::parse(req.body, nullptr, false);
                if (!doc.is_array()) {
                    res.status = 400;
                    return;
                }
                for (auto& e : doc) {
                    const std::string id = e.value("event_uuid", "");
                    // The post-increment yields 0 on the first receipt, which stores the event. A
                    // repeat yields 1, so it raises the count to 2 and is not stored again.
                    if (receipts_[id]++ == 0) gaEvents_.push_back(e);
                }
            }
        }
        // Runs without the lock, so the callback may use Requests() or AnswerWith(). It is reached
        // for refused statuses too, but not for a 2xx body that is not an array. The number starts
        // at 1 and also counts /batch requests.
        if (beforeAnswer) beforeAnswer(number);
    }

    void OnGoogleAnalytics(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        Request r{req.path, req.body, "", false, 0};
        r.status = NextStatus();
        res.status = r.status;
        requests_.push_back(r);
        if (r.status / 100 != 2) return;
        size_t start = 0;
        // Each line is one hit. For "z=1&t=event\nz=2" the first line ends at index 11 and the
        // next starts at 12; with no further newline the end is the body size, 15, and start
        // becomes 16, which ends the loop.
        while (start < req.body.size()) {
            size_t end = req.body.find('\n', start);
            if (end == std::string::npos) end = req.body.size();
            std::map<std::string, std::string> hit;
            std::string line = req.body.substr(start, end - start);
            size_t p = 0;
            // Splits the line at each '&'. For "a=1&b", p goes from 0 to 4, and "b" has no '=' and
            // so gets an empty value. Keys and values are decoded after the split, so an encoded
            // '&' or '=' stays inside its value.
            while (p <= line.size() && !line.empty()) {
                size_t amp = line.find('&', p);
                if (amp == std::string::npos) amp = line.size();
                std::string kv = line.substr(p, amp - p);
                size_t eq = kv.find('=');
                hit[httplib::detail::decode_url(kv.substr(0, eq), true)] =
                    eq == std::string::npos ? ""
                                            : httplib::detail::decode_url(kv.substr(eq + 1), true);
                p = amp + 1;
                if (amp == line.size()) break;
            }
            // The empty check must come first, since hit["z"] inserts the key when it is absent
            // and a blank line would then look like a hit.
            if (!hit.empty() && receipts_[hit["z"]]++ == 0) hits_.push_back(hit);
            start = end + 1;
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string secret_;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<int> statuses_;
    std::vector<int> initStatuses_;
    int initCalls_ = 0;
    int initAccepted_ = 0;
    std::vector<Request> requests_;
    std::vector<nlohmann::json> gaEvents_;
    std::vector<std::map<std::string, std::string>> hits_;
    // Keyed by event_uuid for JSON events and by "z" for line hits, in one map.
    std::map<std::string, int> receipts_;
};

}  // namespace services_test
