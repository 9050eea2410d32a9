#pragma once
// The sum of the playing channels, as the audio device's callback asks for it: each channel plays
// one clip of 16-bit samples (already in the output's rate and channel layout) at its own volume,
// and the channels are added. A peak limiter keeps the sum inside 16 bits: it turns the whole mix
// down the moment the sum would overshoot and lets it back up over a fraction of a second, so a
// busy moment sounds softer instead of cracking. Knows nothing of devices, so tests mix exactly.
//
// Not thread-safe by itself: the device backend holds the device lock around every call, and the
// callback runs under that same lock. Mix never allocates.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellix::engine {

class Mixer {
public:
    Mixer();

    // Makes `count` more channels and returns the id of the first.
    int AddChannels(int count);
    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    // Starts `samples` (interleaved; kept by pointer, so they must outlive the play) from the
    // beginning at a volume in [0, 1], cutting off whatever the channel played. An empty clip or an
    // unknown channel plays nothing.
    void Play(int channel, const int16_t* samples, size_t count, float volume);
    void Stop(int channel);
    // False once the channel's clip has been mixed to its end.
    bool IsPlaying(int channel) const;

    // Writes the next `count` samples of the sum into `out` and moves every channel on.
    void Mix(int16_t* out, size_t count);

    // Samples that still had to be cut at the 16-bit limit (the limiter keeps this at zero; a
    // count above it means a fault in the limiter, not loud content).
    uint64_t ClippedSamples() const { return clipped_; }
    // The limiter's present gain, 1 when the mix is left as it is.
    float LimiterGain() const;

private:
    struct Channel {
        const int16_t* data = nullptr;  // the playing clip; null when silent
        size_t length = 0;              // samples in the clip
        size_t position = 0;            // next sample to mix
        int32_t gain = 0;               // volume in 1/32768
    };
    std::vector<Channel> channels_;
    std::vector<int32_t> sum_;    // the running sum of one piece of output, sized once
    std::vector<float> allowed_;  // the limiter's highest gain per sample of the piece
    float gain_ = 1.0f;           // the limiter's gain at the last sample written
    uint64_t clipped_ = 0;
};

}  // namespace pellix::engine
