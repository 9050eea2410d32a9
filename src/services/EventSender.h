#pragma once
// Sends one sink's queued events to its collector in batches, one request at a time, from the
// frame loop. A batch's rows are deleted only when the collector answers 2xx; on a network error
// or a server error the batch stays queued and the next try waits longer each time (exponential
// back-off with jitter, capped). A batch the collector refuses outright (4xx other than 408/429)
// counts an attempt on its events, and an event refused `maxAttempts` times is dropped so one bad
// event cannot stall the queue for ever.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/io/Http.h"
#include "services/EventQueue.h"

namespace Nimbrel {

struct OutgoingBatch {
    std::string url;
    std::string body;
    pellix::engine::HttpHeaders headers;
};

class EventSender {
public:
    // Builds the request for a batch; `nowMs` is the UTC time of sending.
    using Formatter =
        std::function<OutgoingBatch(const std::vector<QueuedEvent>& events, int64_t nowMs)>;

    EventSender(EventQueue& queue, pellix::engine::Http& http, std::string sink, Formatter format);
    ~EventSender();  // an unanswered request is abandoned; its events stay queued

    // Once per frame. `monotonicSeconds` drives the timers, `utcMs` stamps the batch.
    void Update(double monotonicSeconds, int64_t utcMs);
    // Sends at the next Update regardless of the dispatch period (not of a back-off).
    void Flush() {
        if (failures_ == 0) nextAttempt_ = std::min(nextAttempt_, lastUpdate_);
    }

    bool InFlight() const { return inFlight_ != nullptr; }
    int ConsecutiveFailures() const { return failures_; }
    double NextAttemptAt() const { return nextAttempt_; }

    size_t batchSize = 50;
    double dispatchPeriod = 5.0;  // seconds between looks at an idle queue
    double backoffBase = 2.0;     // first retry after a failure
    double backoffCap = 600.0;    // longest wait between tries
    int maxAttempts = 8;

private:
    void OnAnswer(const pellix::engine::HttpOperation& op, std::vector<int64_t> seqs);

    EventQueue& queue_;
    pellix::engine::Http& http_;
    std::string sink_;
    Formatter format_;
    std::shared_ptr<const pellix::engine::HttpOperation> inFlight_;
    std::shared_ptr<EventSender*> self_;  // completions reach the sender only while it lives
    double nextAttempt_ = 0.0;
    double lastUpdate_ = 0.0;
    int failures_ = 0;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace Nimbrel
