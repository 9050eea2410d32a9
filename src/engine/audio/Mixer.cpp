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
// The limiter. Each piece is summed before any of it is written, so the gain looks ahead inside
// the piece: it slides down towards a loud stretch at most kAttackStep per sample (a linear fade
// of about 3 ms from unity) and reaches each sample's own limit by the time that sample is
// written; only a peak at the very start of a piece makes it drop at once. It then lets go with
// the distance to unity shrinking by kRelease per interleaved sample (about 150 ms at 44.1 kHz
// stereo), slow enough that the gain does not flutter with the waveform.
constexpr float kCeiling = 32767.0f;
constexpr float kAttackStep = 1.0f / 256.0f;
constexpr float kRelease = 0.999924f;
constexpr float kUnitySnap = 0.999f;

}  // namespace

Mixer::Mixer() : sum_(kPieceSamples), allowed_(kPieceSamples) {}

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
        gain_ =
            1.0f - (1.0f - gain_) * std::pow(kRelease, float(std::min<size_t>(count, 1u << 20)));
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
        // Backwards: the highest gain each sample allows, given its own limit and the fade
        // down to every later one in the piece.
        float next = 1.0f;
        for (size_t i = n; i-- > 0;) {
            const float level = std::fabs(float(sum_[i]));
            const float need = level > kCeiling ? kCeiling / level : 1.0f;
            next = std::min(need, next + kAttackStep);
            allowed_[i] = next;
        }
        for (size_t i = 0; i < n; ++i) {
            const float released = 1.0f - (1.0f - gain_) * kRelease;
            // The last thousandth of the way back is inaudible: it snaps to unity.
            gain_ = std::min(allowed_[i], released > kUnitySnap ? 1.0f : released);
            int32_t v = sum_[i];
            if (gain_ < 1.0f) {
                // gain <= ceiling / |v|, so the rounded sample stays inside the ceiling.
                v = static_cast<int32_t>(std::lround(float(v) * gain_));
            }
            if (v > INT16_MAX || v < -INT16_MAX) ++clipped_;
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(v, -INT16_MAX, INT16_MAX));
        }
        out += n;
        count -= n;
    }
}

float Mixer::LimiterGain() const {
    return gain_;
}

}  // namespace pellix::engine
