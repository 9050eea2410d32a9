#pragma once
// The silent backend: plays nothing, records every call, and pretends clips take time so that
// "is the channel still playing" and music lengths behave as on a device. Time passes only through
// Advance(), so tests step it exactly.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace pellix::engine {

class RecordingAudioBackend : public AudioBackend {
public:
    struct Call {
        enum class Kind { Play, Stop };
        Kind kind;
        int channel;
        std::string clip;  // the clip's name (empty for Stop)
        float volume;      // 0 for Stop
    };

    AudioClip LoadClip(std::string_view name) override;
    float ClipLength(AudioClip clip) const override;
    int AddChannels(int count) override;
    int ChannelCount() const override { return static_cast<int>(channels_.size()); }
    void Play(int channel, AudioClip clip, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;

    // Lets `seconds` of playback pass: a channel whose clip ends falls silent.
    void Advance(float seconds);
    std::string ClipName(AudioClip clip) const;
    // The clip name the channel plays now, empty when silent.
    std::string PlayingOn(int channel) const;

    // Set up before loading: names that fail to load, and each clip's pretend length.
    std::set<std::string, std::less<>> missing;
    std::map<std::string, float, std::less<>> lengths;
    float defaultLength = 1.0f;

    std::vector<Call> calls;  // every Play and Stop, in order

private:
    struct Channel {
        AudioClip clip = kNoClip;
        float remaining = 0;  // seconds until the clip ends; the channel is silent at <= 0
    };
    std::vector<std::string> clipNames_;  // index = AudioClip
    std::vector<Channel> channels_;
};

}  // namespace pellix::engine
