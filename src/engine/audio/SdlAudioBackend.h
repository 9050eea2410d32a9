#pragma once
// The device backend: a small mixer of our own on one SDL audio device. Clips are read from WAV
// files and converted once, when loaded, to the device's rate and channel layout in 16-bit samples;
// the device's callback then only adds the playing channels together. Channels are the
// AudioManager's effect ring, its roll channel and its music channel alike: any channel plays any
// clip, long or short. The game's clips are short and its music tracks a few megabytes, so every
// clip stays in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"

struct SDL_RWops;

namespace pellix::engine {

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default audio device. Null (with the reason in `error`) when there is none, as on
    // a build server; the caller then plays through a RecordingAudioBackend, silently.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error = nullptr);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    AudioClip LoadClip(std::string_view name) override;
    float ClipLength(AudioClip clip) const override;
    int AddChannels(int count) override;
    int ChannelCount() const override;
    void Play(int channel, AudioClip clip, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;

    // The device's format as opened (for tests and diagnostics).
    int Frequency() const { return frequency_; }
    int OutputChannels() const { return outputChannels_; }

private:
    SdlAudioBackend() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);

    struct Clip {
        std::string name;
        std::vector<int16_t> samples;  // interleaved, in the device's rate and channel layout
    };

    uint32_t device_ = 0;  // the SDL device id; 0 until opened
    int frequency_ = 0;
    int outputChannels_ = 0;
    // Held by pointer: a playing channel points into a clip's samples, which must stay put while
    // more clips are loaded.
    std::vector<std::unique_ptr<Clip>> clips_;
    // Shared with the callback: used only with the device locked (the callback runs locked).
    Mixer mixer_;
};

// Reads a WAV file from `source` (closed when done; null is a failure) and converts it to 16-bit
// samples at `frequency` with `channels` interleaved. False, with the reason in `error`, for a
// file SDL cannot read or convert, or one too long to be a clip of ours.
bool DecodeWav(SDL_RWops* source, int frequency, int channels, std::vector<int16_t>& samples,
               std::string* error = nullptr);

// The device when there is one, else the silent backend: what the game plays through. Without a
// device the reason goes to `error`, or, when none is given, one line on stderr says the game runs
// without sound (the sound libraries' own complaints are kept off the console).
std::unique_ptr<AudioBackend> OpenAudioOrSilent(std::string* error = nullptr);

}  // namespace pellix::engine
