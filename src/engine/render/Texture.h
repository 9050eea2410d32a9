#pragma once
// A picture in memory. The pixels stay on the CPU side (tests and the headless game read sizes
// and pixels without any window); the renderer uploads a device copy the first time it draws it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/PixelMemory.h"

struct SDL_Surface;

namespace pellix::engine {

class Texture {
public:
    // Reads a PNG file. Empty on a missing or unreadable file.
    static std::shared_ptr<Texture> Load(const std::string& path);
    // Decodes a PNG's bytes (a package file, engine::Assets); `shownName` names it in messages.
    static std::shared_ptr<Texture> LoadPngBytes(std::string_view png,
                                                 const std::string& shownName);
    // Off where nothing is ever drawn (headless play): a PNG's size is read from its header and
    // its pixels are not decoded; such a texture has the picture's size and reads as clear.
    static void SetDecodePictures(bool decode);
    static bool DecodesPictures();
    // `rgba` holds width × height pixels, 4 bytes each in R, G, B, A order, straight alpha.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba);
    // A width × height picture of one colour (r, g, b, a in 0-255).
    static std::shared_ptr<Texture> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                          uint8_t a = 255);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixel (x, y) as R, G, B, A bytes; (0, 0) is the top-left.
    const uint8_t* Pixel(int x, int y) const {
        return pixels_.empty() ? kClearPixel : &pixels_[(size_t(y) * width_ + x) * 4];
    }
    const PixelVector& Pixels() const { return pixels_; }
    // Bumped whenever the pixels are replaced, so the device copy is refreshed.
    uint32_t Version() const { return version_; }
    // Unique for the life of the process (caches key on it, never on the address).
    uint64_t Id() const { return id_; }
    // Every pixel fully opaque: drawn without blending when untinted.
    bool Opaque() const { return opaque_; }
    void Replace(int width, int height, const uint8_t* rgba);
    // Frees the pixels and keeps the size: for a picture only ever drawn from its device copy
    // once that is made (the renderer's own caches), which would otherwise sit in memory twice.
    // A window's hardware renderer does the same for every texture it uploads (see
    // Renderer::ScreenDrawsFromDevice); Replace brings pixels back.
    void ReleasePixels() const { PixelVector().swap(pixels_); }

    // Smooth (linear) sampling when scaled; off for pixel-exact test pictures.
    bool smooth = true;

    // The renderer's device copy, managed by the renderer only.
    struct DeviceCopy {
        void* handle = nullptr;
        uint64_t owner = 0;  // id of the renderer that made it
        uint32_t version = 0;
    };
    DeviceCopy& Device() const { return device_; }

private:
    static constexpr uint8_t kClearPixel[4] = {0, 0, 0, 0};
    Texture();
    uint64_t id_ = 0;
    // Takes the RGBA32 surface (freed here); null in, null out.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* rgba);
    void NoteOpacity();  // opaque_ from the pixels: every alpha 255
    bool opaque_ = false;
    int width_ = 0;
    int height_ = 0;
    uint32_t version_ = 1;
    mutable PixelVector pixels_;  // released by ReleasePixels, size kept
    mutable DeviceCopy device_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace pellix::engine
