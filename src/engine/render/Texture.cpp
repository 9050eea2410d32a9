/*
 * Makes textures from PNG bytes, files, surfaces or raw pixels and keeps their bytes in CPU
 * memory. Each route sets the size and pixels and then works out opacity, except the header-only
 * one, which leaves the pixels empty. Replacing the pixels also raises the version, so a device
 * copy made from the old ones can be recognised as stale.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/render/DeviceRegistry.h"
#include "engine/render/PngIO.h"

namespace pellix::engine {

// The browser's memory is one growing array, where a mapping is the heap's anyway.
void* pixel_memory::Allocate(size_t bytes) {
#ifdef __linux__
    if (bytes >= kOwnMappingBytes) {
        // MAP_POPULATE brings the pages in during this call instead of one fault at a time as the
        // pixels are first written.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
#endif
    return ::operator new(bytes);
}

// `bytes` must be the size given to Allocate: it alone decides between munmap and operator delete,
// and munmap needs the length.
void pixel_memory::Free(void* p, size_t bytes) {
#ifdef __linux__
    if (bytes >= kOwnMappingBytes) {
        munmap(p, bytes);
        return;
    }
#endif
    ::operator delete(p);
}

Texture::Texture() {
    // Pictures may be decoded on loader threads.
    static std::atomic<uint64_t> next{0};
    // The first id is 1, so 0 stays free to mean no texture.
    id_ = ++next;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    // Already RGBA32; LoadPng says on the console why a file could not be read.
    return FromSurface(LoadPng(path));
}

namespace {

std::atomic<bool> decodePictures{true};

// PNG stores integers high byte first, so 00 00 01 00 reads as 256 on any host.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

void Texture::SetDecodePictures(bool decode) {
    decodePictures = decode;
}

bool Texture::DecodesPictures() {
    return decodePictures;
}

std::shared_ptr<Texture> Texture::LoadPngBytes(std::string_view png, const std::string& shownName) {
    if (!decodePictures) {
        // The signature, then the header chunk: its length (13), "IHDR", width and height.
        static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        const auto* b = reinterpret_cast<const unsigned char*>(png.data());
        // 24 bytes are the 16 compared here plus 4 each for width and height, so both reads below
        // stay in bounds.
        if (png.size() < 24 || std::memcmp(b, kStart, sizeof kStart) != 0) return nullptr;
        const uint32_t w = BigEndian32(b + 16);
        const uint32_t h = BigEndian32(b + 20);
        // Both values must fit the int fields they are cast to.
        if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return nullptr;
        std::shared_ptr<Texture> t(new Texture());
        t->width_ = static_cast<int>(w);
        t->height_ = static_cast<int>(h);
        return t;
    }
    std::shared_ptr<Texture> t(new Texture());
    if (!DecodePng(png.data(), png.size(), shownName, t->pixels_, &t->width_, &t->height_))
        return nullptr;
    t->NoteOpacity();
    return t;
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* rgba) {
    if (!rgba) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = rgba->w;
    t->height_ = rgba->h;
    t->pixels_.reserve(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because pitch can be larger than width * 4, and the padding must
    // not reach pixels_.
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        t->pixels_.insert(t->pixels_.end(), row, row + size_t(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    t->NoteOpacity();
    return t;
}

void Texture::NoteOpacity() {
    // The scan stops at the first alpha below 255; a picture without pixels counts as opaque.
    opaque_ = true;
    for (size_t i = 3; i < pixels_.size() && opaque_; i += 4)
        opaque_ = pixels_[i] == 255;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* rgba) {
    std::shared_ptr<Texture> t(new Texture());
    t->Replace(width, height, rgba);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                        uint8_t a) {
    std::vector<uint8_t> px(size_t(std::max(width, 0)) * std::max(height, 0) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return FromPixels(width, height, px.data());
}

void Texture::Replace(int width, int height, const uint8_t* rgba) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // `rgba` must not point into this texture's own pixels_, which assign overwrites.
    pixels_.assign(rgba, rgba + size_t(width_) * height_ * 4);
    NoteOpacity();
    ++version_;
}

Texture::~Texture() {
    ReleaseDeviceCopy(device_);
}

}  // namespace pellix::engine
