#include "services/EventSender.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Nimbrel {

EventSender::EventSender(EventQueue& queue, pellix::engine::Http& http, std::string sink,
                         Formatter format)
    : queue_(queue),
      http_(http),
      sink_(std::move(sink)),
      format_(std::move(format)),
      self_(std::make_shared<EventSender*>(this)) {}

EventSender::~EventSender() {
    *self_ = nullptr;
    if (inFlight_) http_.Cancel(inFlight_);
}

void EventSender::Update(double monotonicSeconds, int64_t utcMs) {
    lastUpdate_ = monotonicSeconds;
    if (inFlight_ || monotonicSeconds < nextAttempt_ || !queue_.IsOpen()) return;
    auto events = queue_.Peek(sink_, batchSize);
    if (events.empty()) {
        nextAttempt_ = monotonicSeconds + dispatchPeriod;
        return;
    }
    std::vector<int64_t> seqs;
    seqs.reserve(events.size());
    for (const auto& e : events)
        seqs.push_back(e.seq);
    OutgoingBatch batch = format_(events, utcMs);
    std::weak_ptr<EventSender*> weak = self_;
    // Events go to the configured collector only: an address a redirect names is not trusted
    // with them (the 3xx is a failed try, and the batch stays queued).
    pellix::engine::HttpOptions options;
    options.followRedirects = false;
    inFlight_ = http_.Post(
        batch.url, std::move(batch.body), std::move(batch.headers),
        [weak, seqs = std::move(seqs)](const pellix::engine::HttpOperation& op) {
            auto self = weak.lock();
            if (self && *self) (*self)->OnAnswer(op, seqs);
        },
        options);
}

void EventSender::OnAnswer(const pellix::engine::HttpOperation& op, std::vector<int64_t> seqs) {
    inFlight_.reset();
    if (op.Succeeded()) {
        if (!queue_.Remove(seqs))
            std::cerr << "Nimbrel: sent " << sink_ << " events could not be removed\n";
        failures_ = 0;
        nextAttempt_ = lastUpdate_;  // more may be waiting: go on at the next frame
        return;
    }
    const long code = op.responseCode;
    const bool refused =
        !op.isNetworkError && code >= 400 && code < 500 && code != 408 && code != 429;
    if (refused) queue_.CountAttempt(seqs, maxAttempts);
    ++failures_;
    const double wait = std::min(backoffCap, backoffBase * std::pow(2.0, failures_ - 1));
    // Jitter keeps many devices that went offline together from coming back in step.
    std::uniform_real_distribution<double> jitter(0.5, 1.0);
    nextAttempt_ = lastUpdate_ + wait * jitter(rng_);
    if (failures_ == 1 || failures_ % 10 == 0)
        std::cerr << "Nimbrel: " << sink_ << " collector "
                  << (op.isNetworkError ? "unreachable" : "answered " + std::to_string(code))
                  << "; events kept, retrying later\n";
}

}  // namespace Nimbrel
