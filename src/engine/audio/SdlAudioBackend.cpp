#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&frequency, &format, &channels);
    int bytesPerFrame = std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
    // Mixer channels exist only once the game asks for them.
    Mix_AllocateChannels(0);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(frequency, bytesPerFrame));
}

std::unique_ptr<AudioBackend> OpenAudioOrSilent(std::string* error) {
    if (auto device = SdlAudioBackend::Open(error)) return device;
    return std::make_unique<RecordingAudioBackend>();
}

SdlAudioBackend::SdlAudioBackend(int frequency, int bytesPerFrame)
    : frequency_(frequency), bytesPerFrame_(bytesPerFrame) {}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    for (Clip& c : clips_)
        Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClip SdlAudioBackend::LoadClip(std::string_view name) {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return static_cast<AudioClip>(i);
    std::string path = ResourceLocator::Sound(name);
    if (path.empty()) return kNoClip;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        std::fprintf(stderr, "pellix: cannot load sound %s: %s\n", path.c_str(), Mix_GetError());
        return kNoClip;
    }
    clips_.push_back({std::string(name), chunk});
    return static_cast<AudioClip>(clips_.size() - 1);
}

float SdlAudioBackend::ClipLength(AudioClip clip) const {
    if (clip < 0 || clip >= static_cast<AudioClip>(clips_.size())) return 0;
    // Loaded chunks are already in the device's format.
    return static_cast<float>(clips_[clip].chunk->alen) /
           static_cast<float>(bytesPerFrame_ * frequency_);
}

int SdlAudioBackend::AddChannels(int count) {
    int first = channelCount_;
    channelCount_ += std::max(count, 0);
    Mix_AllocateChannels(channelCount_);
    return first;
}

void SdlAudioBackend::Play(int channel, AudioClip clip, float volume) {
    if (channel < 0 || channel >= channelCount_) return;
    if (clip < 0 || clip >= static_cast<AudioClip>(clips_.size())) return;
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    Mix_PlayChannel(channel, clips_[clip].chunk, 0);
}

void SdlAudioBackend::Stop(int channel) {
    if (channel < 0 || channel >= channelCount_) return;
    Mix_HaltChannel(channel);
}

bool SdlAudioBackend::IsPlaying(int channel) const {
    if (channel < 0 || channel >= channelCount_) return false;
    return Mix_Playing(channel) != 0;
}

}  // namespace pellix::engine
