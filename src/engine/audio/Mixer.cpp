#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pellix::engine {
namespace {

constexpr int32_t kUnityGain = 32768;
// Output is summed this many samples at a time: a device buffer of 1024 stereo frames is two
// pieces, and the sum stays in the cache.
constexpr size_t kPieceSamples = 2048;
// The limiter's ceiling and how fast it lets go: the peak follower jumps up at once (so no sample
// overshoots) and falls by this factor per interleaved sample, about 150 ms at 44.1 kHz stereo,
// slow enough that the gain does not flutter with the waveform.
constexpr float kCeiling = 32767.0f;
constexpr float kRelease = 0.999924f;

}  // namespace

Mixer::Mixer() : sum_(kPieceSamples) {}

int Mixer::AddChannels(int count) {
    const int first = ChannelCount();
    channels_.resize(channels_.size() + std::max(count, 0));
    return first;
}

void Mixer::Play(int channel, const int16_t* samples, size_t count, float volume) {
    if (channel < 0 || channel >= ChannelCount()) return;
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    Channel& c = channels_[channel];
    c.data = count > 0 ? samples : nullptr;
    c.length = count;
    c.position = 0;
    c.gain = static_cast<int32_t>(std::lround(v * kUnityGain));
}

void Mixer::Stop(int channel) {
    if (channel < 0 || channel >= ChannelCount()) return;
    channels_[channel].data = nullptr;
}

bool Mixer::IsPlaying(int channel) const {
    if (channel < 0 || channel >= ChannelCount()) return false;
    return channels_[channel].data != nullptr;
}

void Mixer::Mix(int16_t* out, size_t count) {
    if (std::none_of(channels_.begin(), channels_.end(),
                     [](const Channel& c) { return c.data != nullptr; })) {
        std::memset(out, 0, count * sizeof(int16_t));
        // Silence lets the limiter go as sound would.
        envelope_ *= std::pow(kRelease, float(std::min<size_t>(count, 1u << 20)));
        return;
    }
    while (count > 0) {
        const size_t n = std::min(count, sum_.size());
        std::fill_n(sum_.begin(), n, 0);
        for (Channel& c : channels_) {
            if (!c.data) continue;
            const size_t take = std::min(n, c.length - c.position);
            const int16_t* src = c.data + c.position;
            for (size_t i = 0; i < take; ++i)
                sum_[i] += (int32_t(src[i]) * c.gain) >> 15;
            c.position += take;
            if (c.position >= c.length) c.data = nullptr;  // played to the end
        }
        for (size_t i = 0; i < n; ++i) {
            const float level = std::fabs(float(sum_[i]));
            envelope_ = std::max(level, envelope_ * kRelease);
            int32_t v = sum_[i];
            if (envelope_ > kCeiling) {
                // Truncated towards zero, so the scaled sample stays inside the ceiling.
                v = static_cast<int32_t>(float(v) * (kCeiling / envelope_));
            }
            if (v > INT16_MAX || v < -INT16_MAX) ++clipped_;
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(v, -INT16_MAX, INT16_MAX));
        }
        out += n;
        count -= n;
    }
}

float Mixer::LimiterGain() const {
    return envelope_ > kCeiling ? kCeiling / envelope_ : 1.0f;
}

}  // namespace pellix::engine
