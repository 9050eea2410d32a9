/*
 * Simulates playback with countdowns instead of sound: loading turns a name into an index, playing
 * copies that clip's pretend length into a channel, and advancing time runs the channels down.
 * Requests rejected for a bad channel or clip never reach the call log.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

namespace pellix::engine {

AudioClip RecordingAudioBackend::LoadClip(std::string_view name) {
    // Checked before the lookup, so a name added to `missing` later fails even if already loaded;
    // its old handle still works.
    if (name.empty() || missing.count(name)) return kNoClip;
    for (size_t i = 0; i < clipNames_.size(); ++i)
        if (clipNames_[i] == name) return static_cast<AudioClip>(i);
    clipNames_.emplace_back(name);
    return static_cast<AudioClip>(clipNames_.size() - 1);
}

float RecordingAudioBackend::ClipLength(AudioClip clip) const {
    if (clip < 0 || clip >= static_cast<AudioClip>(clipNames_.size())) return 0;
    auto it = lengths.find(clipNames_[clip]);
    return it != lengths.end() ? it->second : defaultLength;
}

int RecordingAudioBackend::AddChannels(int count) {
    int first = ChannelCount();
    channels_.resize(channels_.size() + std::max(count, 0));
    return first;
}

void RecordingAudioBackend::Play(int channel, AudioClip clip, float volume) {
    // LoadClip refuses empty names, so an empty name here means an invalid handle.
    if (channel < 0 || channel >= ChannelCount() || ClipName(clip).empty()) return;
    channels_[channel] = {clip, ClipLength(clip)};
    calls.push_back({Call::Kind::Play, channel, ClipName(clip), volume});
}

void RecordingAudioBackend::Stop(int channel) {
    if (channel < 0 || channel >= ChannelCount()) return;
    channels_[channel] = {};
    calls.push_back({Call::Kind::Stop, channel, {}, 0});
}

bool RecordingAudioBackend::IsPlaying(int channel) const {
    if (channel < 0 || channel >= ChannelCount()) return false;
    // A clip of length 0 is logged by Play but never counts as playing.
    return channels_[channel].clip != kNoClip && channels_[channel].remaining > 0;
}

void RecordingAudioBackend::Advance(float seconds) {
    for (Channel& c : channels_) {
        if (c.clip == kNoClip) continue;
        c.remaining -= seconds;
        // Natural endings log no Stop. With 1.0 s left, Advance(0.75) leaves 0.25; a second call
        // silences the channel and drops the excess.
        if (c.remaining <= 0) c = {};
    }
}

std::string RecordingAudioBackend::ClipName(AudioClip clip) const {
    if (clip < 0 || clip >= static_cast<AudioClip>(clipNames_.size())) return {};
    return clipNames_[clip];
}

std::string RecordingAudioBackend::PlayingOn(int channel) const {
    return IsPlaying(channel) ? ClipName(channels_[channel].clip) : std::string();
}

}  // namespace pellix::engine
