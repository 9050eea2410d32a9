// Sounds are read from the install: any file is read and converted, or refused with a reason;
// what is read is whole frames of the output layout.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/SdlAudioBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The layouts a device gives us: the wanted one and a mono one at another rate.
    for (const auto& [frequency, channels] : {std::pair{44100, 2}, std::pair{22050, 1}}) {
        std::vector<int16_t> samples;
        std::string error;
        const bool ok = pellix::engine::DecodeWav(SDL_RWFromConstMem(data, int(size)), frequency,
                                                  channels, samples, &error);
        if (!ok && error.empty()) std::abort();
        if (ok && samples.size() % size_t(channels) != 0) std::abort();
    }
    return 0;
}
