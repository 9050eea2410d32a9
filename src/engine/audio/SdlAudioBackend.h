#pragma once
// The device backend on SDL2_mixer: each channel is a mixer channel, clips are decoded fully into
// memory when loaded (the game's clips are short; music tracks are a few megabytes).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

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
    int ChannelCount() const override { return channelCount_; }
    void Play(int channel, AudioClip clip, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;

private:
    SdlAudioBackend(int frequency, int bytesPerFrame);

    struct Clip {
        std::string name;
        Mix_Chunk* chunk;
    };
    std::vector<Clip> clips_;
    int channelCount_ = 0;
    int frequency_;
    int bytesPerFrame_;
};

// The device when there is one, else the silent backend: what the game plays through.
std::unique_ptr<AudioBackend> OpenAudioOrSilent(std::string* error = nullptr);

}  // namespace pellix::engine
