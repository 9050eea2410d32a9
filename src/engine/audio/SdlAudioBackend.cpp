#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/resources/Assets.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {
namespace {

constexpr int kWantedFrequency = 44100;  // the rate our sound tool writes
constexpr int kWantedChannels = 2;
constexpr int kWantedFrames = 1024;  // ~23 ms per callback: short enough for a shot to feel instant

// No clip of ours comes near this; a WAV header claiming more is a broken file.
constexpr Uint32 kMaxClipBytes = Uint32(256) << 20;

// Locks the device's callback out for the life of the guard.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    // The mixer sums 16-bit samples, so the sample format is fixed; the rate and channel layout
    // follow the device, and clips are converted to them once when loaded rather than by SDL on
    // every callback.
    SDL_AudioSpec want{};
    want.freq = kWantedFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = kWantedChannels;
    want.samples = kWantedFrames;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // The device opens paused: the callback does not run before the backend is ready.
    backend->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (backend->device_ == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    backend->frequency_ = std::max(have.freq, 1);
    backend->outputChannels_ = std::max<int>(have.channels, 1);
    SDL_PauseAudioDevice(backend->device_, 0);
    return backend;
}

std::unique_ptr<AudioBackend> OpenAudioOrSilent(std::string* error) {
    if (auto device = SdlAudioBackend::Open(error)) return device;
    return std::make_unique<RecordingAudioBackend>();
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_ == 0) return;
    // Closing waits for a callback in progress, so nothing reads the clips after this.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClip SdlAudioBackend::LoadClip(std::string_view name) {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name == name) return static_cast<AudioClip>(i);
    if (!ResourceLocator::IsValidName(name)) return kNoClip;
    std::string path;
    std::optional<std::string> file;
    for (const char* ext : {".wav", ".ogg"}) {
        path = "sound/" + std::string(name) + ext;
        if ((file = Assets::Read(path))) break;
    }
    if (!file) return kNoClip;

    SDL_AudioSpec wavFormat{};
    Uint8* wav = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &wav, &bytes)) {
        std::fprintf(stderr, "pellix: cannot load sound %s: %s\n", path.c_str(), SDL_GetError());
        return kNoClip;
    }
    const Uint32 frameBytes =
        (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * std::max<Uint32>(wavFormat.channels, 1);
    bytes -= bytes % std::max<Uint32>(frameBytes, 1);  // a cut-off last frame is dropped
    SDL_AudioCVT cvt;
    const int needed =
        bytes > kMaxClipBytes
            ? -1
            : SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                AUDIO_S16SYS, static_cast<Uint8>(outputChannels_), frequency_);
    if (needed < 0) {
        std::fprintf(stderr, "pellix: cannot convert sound %s: %s\n", path.c_str(),
                     bytes > kMaxClipBytes ? "too long" : SDL_GetError());
        SDL_FreeWAV(wav);
        return kNoClip;
    }

    auto clip = std::make_unique<Clip>();
    clip->name = std::string(name);
    if (needed == 0) {
        clip->samples.resize(bytes / sizeof(int16_t));
        std::memcpy(clip->samples.data(), wav, clip->samples.size() * sizeof(int16_t));
    } else {
        // The conversion works in place in a buffer big enough for every stage.
        std::vector<Uint8> work(size_t(bytes) * std::max(cvt.len_mult, 1));
        std::memcpy(work.data(), wav, bytes);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            std::fprintf(stderr, "pellix: cannot convert sound %s: %s\n", path.c_str(),
                         SDL_GetError());
            SDL_FreeWAV(wav);
            return kNoClip;
        }
        clip->samples.resize(size_t(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(int16_t));
    }
    SDL_FreeWAV(wav);
    // Whole output frames only, so every channel's position stays on a frame boundary.
    clip->samples.resize(clip->samples.size() - clip->samples.size() % outputChannels_);
    clips_.push_back(std::move(clip));
    return static_cast<AudioClip>(clips_.size() - 1);
}

float SdlAudioBackend::ClipLength(AudioClip clip) const {
    if (clip < 0 || clip >= static_cast<AudioClip>(clips_.size())) return 0;
    return static_cast<float>(clips_[clip]->samples.size()) /
           static_cast<float>(outputChannels_ * frequency_);
}

int SdlAudioBackend::AddChannels(int count) {
    DeviceLock lock(device_);
    return mixer_.AddChannels(count);
}

int SdlAudioBackend::ChannelCount() const {
    DeviceLock lock(device_);
    return mixer_.ChannelCount();
}

void SdlAudioBackend::Play(int channel, AudioClip clip, float volume) {
    if (clip < 0 || clip >= static_cast<AudioClip>(clips_.size())) return;
    const std::vector<int16_t>& samples = clips_[clip]->samples;
    DeviceLock lock(device_);
    mixer_.Play(channel, samples.data(), samples.size(), volume);
}

void SdlAudioBackend::Stop(int channel) {
    DeviceLock lock(device_);
    mixer_.Stop(channel);
}

bool SdlAudioBackend::IsPlaying(int channel) const {
    DeviceLock lock(device_);
    return mixer_.IsPlaying(channel);
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
    // SDL holds the device lock while the callback runs.
    static_cast<SdlAudioBackend*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream),
                                                    size_t(std::max(bytes, 0)) / sizeof(int16_t));
}

}  // namespace pellix::engine
