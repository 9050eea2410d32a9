#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <dlfcn.h>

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

// Our clips are plain PCM (integer or float). SDL also decodes compressed WAV formats, and it
// allocates what a header claims before checking it against the file: a few bytes claiming
// ADPCM, or a data chunk of gigabytes, made it ask for that much. So only PCM files whose data
// chunk fits in the file reach it. The source is left at its start.
bool IsPlainPcmWave(SDL_RWops* source) {
    const Sint64 size = SDL_RWsize(source);
    Uint8 head[12];
    bool pcm = false, fits = false;
    if (size > 0 && SDL_RWread(source, head, 1, 12) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        Uint8 chunk[8];
        // The first chunks are short; a data chunk further in than this is no file of ours.
        for (int i = 0; i < 16 && SDL_RWread(source, chunk, 1, 8) == 8; ++i) {
            const Uint32 length = Uint32(chunk[4]) | Uint32(chunk[5]) << 8 |
                                  Uint32(chunk[6]) << 16 | Uint32(chunk[7]) << 24;
            const Sint64 at = SDL_RWtell(source);
            if (std::memcmp(chunk, "data", 4) == 0) {
                fits = at >= 0 && Sint64(length) <= size - at;
                break;
            }
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                Uint8 tag[2];
                if (length < 2 || SDL_RWread(source, tag, 1, 2) != 2) break;
                const int format = tag[0] | tag[1] << 8;
                pcm = format == 1 || format == 3;  // PCM, IEEE float
            }
            if (SDL_RWseek(source, at + Sint64(length) + (length & 1), RW_SEEK_SET) < 0) break;
        }
    }
    SDL_RWseek(source, 0, RW_SEEK_SET);
    return pcm && fits;
}

// ALSA prints every failed probe of a missing device straight to stderr ("ALSA lib pcm.c:...
// Unknown PCM default", eight lines or more), before SDL can report the one failure that matters.
// SDL loads the same shared library, so a quiet error handler set in it here holds for SDL's
// calls too. Without the library there is nothing to quiet.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaErrors() {
#ifdef __EMSCRIPTEN__
    // The browser build plays through Web Audio and loads no libraries.
    return;
#endif
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set != nullptr) set(&IgnoreAlsaError);
        return true;  // the library stays loaded: the handler lives in it
    }();
    (void)done;
}

}  // namespace

bool DecodeWav(SDL_RWops* source, int frequency, int channels, std::vector<int16_t>& samples,
               std::string* error) {
    samples.clear();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!source) return fail(SDL_GetError());
    if (!IsPlainPcmWave(source)) {
        SDL_RWclose(source);
        return fail("not a PCM WAV file, or cut short");
    }
    channels = std::max(channels, 1);
    SDL_AudioSpec wavFormat{};
    Uint8* wav = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV_RW(source, 1, &wavFormat, &wav, &bytes)) return fail(SDL_GetError());
    const Uint32 frameBytes =
        (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * std::max<Uint32>(wavFormat.channels, 1);
    bytes -= bytes % std::max<Uint32>(frameBytes, 1);  // a cut-off last frame is dropped
    if (bytes == 0) {
        // SDL hands back no buffer at all for an empty data chunk.
        SDL_FreeWAV(wav);
        return fail("no sound in the file");
    }
    SDL_AudioCVT cvt;
    const int needed =
        bytes > kMaxClipBytes
            ? -1
            : SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                AUDIO_S16SYS, static_cast<Uint8>(channels), frequency);
    if (needed < 0) {
        std::string why = bytes > kMaxClipBytes ? "too long" : SDL_GetError();
        SDL_FreeWAV(wav);
        return fail("cannot convert: " + why);
    }
    if (needed == 0) {
        samples.resize(bytes / sizeof(int16_t));
        std::memcpy(samples.data(), wav, samples.size() * sizeof(int16_t));
    } else {
        // The conversion works in place in a buffer big enough for every stage.
        std::vector<Uint8> work(size_t(bytes) * std::max(cvt.len_mult, 1));
        std::memcpy(work.data(), wav, bytes);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            SDL_FreeWAV(wav);
            return fail(std::string("cannot convert: ") + SDL_GetError());
        }
        // Resampling a frame or two down can leave nothing.
        if (size_t(cvt.len_cvt) < sizeof(int16_t) * size_t(channels)) {
            SDL_FreeWAV(wav);
            return fail("no sound in the file");
        }
        samples.resize(size_t(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
    }
    SDL_FreeWAV(wav);
    // Whole output frames only, so every channel's position stays on a frame boundary.
    samples.resize(samples.size() - samples.size() % size_t(channels));
    return true;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    QuietAlsaErrors();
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
    std::string why;
    if (auto device = SdlAudioBackend::Open(&why)) return device;
    if (error != nullptr)
        *error = why;
    else
        std::fprintf(stderr, "pellix: no sound device (%s); the game runs without sound\n",
                     why.empty() ? "none found" : why.c_str());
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

    auto clip = std::make_unique<Clip>();
    clip->name = std::string(name);
    std::string error;
    if (!DecodeWav(SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())), frequency_,
                   outputChannels_, clip->samples, &error)) {
        std::fprintf(stderr, "pellix: cannot load sound %s: %s\n", path.c_str(), error.c_str());
        return kNoClip;
    }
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
