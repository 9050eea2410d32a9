#pragma once
// The engine's sound output: independent channels, each playing one clip at a time at its own
// volume. The game's AudioManager decides what plays where; a backend only plays it. Two backends:
// SdlAudioBackend (our mixer on the SDL device) and RecordingAudioBackend (silent; logs every call
// and keeps fake clip lengths, for tests and for machines without an audio device).
#include <string_view>

namespace pellix::engine {

// A loaded clip; clips live as long as their backend.
using AudioClip = int;
inline constexpr AudioClip kNoClip = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Loads a clip by sound resource name ("Core_Shoot", "Music/Meadow"); the same name gives the
    // same clip again. kNoClip when the clip cannot be found or read.
    virtual AudioClip LoadClip(std::string_view name) = 0;
    // Length in seconds; 0 for kNoClip.
    virtual float ClipLength(AudioClip clip) const = 0;

    // Makes `count` more channels and returns the id of the first; ids are consecutive from 0.
    virtual int AddChannels(int count) = 0;
    virtual int ChannelCount() const = 0;
    // Plays the clip once on the channel at a volume in [0, 1], cutting off whatever the channel
    // was playing. Nothing for kNoClip or an unknown channel.
    virtual void Play(int channel, AudioClip clip, float volume) = 0;
    virtual void Stop(int channel) = 0;
    virtual bool IsPlaying(int channel) const = 0;
};

}  // namespace pellix::engine
