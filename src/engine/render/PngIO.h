#pragma once
// PNG files in and out, on libpng. Our pictures are all PNG (rasterised from the SVG sources), so
// the game needs no general image library, and the few dozen libraries one would pull in at start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/PixelMemory.h"

struct SDL_Surface;

namespace pellix::engine {

// Reads a PNG file into a new surface in SDL_PIXELFORMAT_RGBA32 (the caller frees it). Any bit
// depth, palette, grey or interlaced file is expanded to 8-bit RGBA with straight alpha. Null, with
// the reason on the console (and in `error` when given), for a missing, truncated, corrupt or
// non-PNG file.
SDL_Surface* LoadPng(const std::string& path, std::string* error = nullptr);
// The same from a PNG's bytes in memory (a package file); `shownName` names it in messages.
SDL_Surface* LoadPngFromMemory(const void* data, size_t size, const std::string& shownName,
                               std::string* error = nullptr);

// The same decoded straight into `pixels` (width × height RGBA pixels, straight alpha), with no
// surface in between; false, `pixels` emptied and the reason given as above, on a bad file.
bool DecodePng(const void* data, size_t size, const std::string& shownName, PixelVector& pixels,
               int* width, int* height, std::string* error = nullptr);

// The width and height a PNG's header states, read without decoding anything; false when the
// bytes do not start like a PNG.
bool PngHeaderSize(const void* data, size_t size, uint32_t* width, uint32_t* height);

// Writes the surface (any pixel format) as an 8-bit RGBA PNG. The file appears whole or not at
// all: it is written next to `path` under a temporary name and renamed over it, so a failed write
// never leaves a half file where a good one was. False, with a console message, on failure.
bool SavePng(SDL_Surface* surface, const std::string& path);

}  // namespace pellix::engine
