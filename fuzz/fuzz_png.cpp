// Pictures are read from the install and, for animal bundles, from downloads: any file is read
// or refused with a reason, and a picture read is whole.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "engine/render/PngIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pellix_fuzz::MemoryFile file;
    std::string error;
    SDL_Surface* picture = pellix::engine::LoadPng(file.Hold(data, size), &error);
    if (!picture) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (picture->w <= 0 || picture->h <= 0 || picture->pitch < picture->w * 4) std::abort();
    // Every pixel is there to read.
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    uint32_t sum = 0;
    for (int y = 0; y < picture->h; ++y)
        sum += pixels[size_t(y) * size_t(picture->pitch) + size_t(picture->w) * 4 - 1];
    SDL_FreeSurface(picture);
    return int(sum & 0);
}
