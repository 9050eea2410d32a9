#pragma once
// Fonts for the UI: families (a regular and a bold face) opened at any pixel size on demand, with
// a chain of fallback families for characters a family lacks (the display font has no Greek or
// Cyrillic in every build; the fallback covers them). Text pieces are measured here and
// rasterised once into cached white textures that the UI tints.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace pellix::engine {

// One opened face at one pixel size.
struct FontFace {
    // TTF_Font*, shared by every size of the same file: the library sets it to this face's size
    // before it measures or draws with it.
    void* ttf = nullptr;
    int family = 0;  // index in the library
    bool bold = false;
    int pixelSize = 0;
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below the baseline (positive)
    int lineSkip = 0;
    bool synthBold = false;  // the family has no bold file: bold is synthesised by the rasteriser
};

class FontLibrary {
public:
    // The library the UI uses. On first use it registers the game's families:
    // "Display" (Comfortaa, else Quicksand), "Round" (Quicksand) and "Fallback" (Noto Sans,
    // else DejaVu Sans), read from the package's fonts/ (engine::Assets; on the desktop the
    // resource folder's assets/fonts, then the system font folders).
    static FontLibrary& Get();

    // Adds (or replaces) a family from package files ("fonts/<File>.ttf"); a missing bold file
    // falls back to a synthesised bold. False when the regular file cannot be opened.
    bool AddFamily(const std::string& name, const std::string& regularPath,
                   const std::string& boldPath = {});
    // Index of a family by name, -1 when unknown.
    int FindFamily(std::string_view name) const;
    bool HasFamily(std::string_view name) const { return FindFamily(name) >= 0; }
    // Families tried, in order, when a family lacks a character (by default "Fallback").
    void SetFallbacks(std::vector<std::string> names);

    // The face of `family` at `pixelSize` (clamped to 1-400); null when the family is unknown.
    const FontFace* Face(int family, bool bold, int pixelSize);
    // The face that can draw `codepoint`: the family itself, else the first fallback that has
    // it, else the family (which then shows its missing-glyph box).
    const FontFace* FaceFor(int family, bool bold, int pixelSize, uint32_t codepoint);

    // Width in pixels of UTF-8 text drawn in one face (with kerning and shaping).
    int Measure(const FontFace& face, std::string_view utf8);
    // A white-on-transparent picture of the text, cached by (face, text); the cache keeps what
    // was used within the last few hundred requests' worth of frames (see Trim).
    TexturePtr Rasterize(const FontFace& face, std::string_view utf8);
    // Drops cached text pictures not used since `frame` - keepFrames.
    void Trim(uint64_t frame, uint64_t keepFrames = 120);
    void SetFrame(uint64_t frame) { frame_ = frame; }
    size_t CachedTextCount() const;
    // How many pictures were rasterised so far (tests check the cache works).
    uint64_t RasterizeCount() const { return rasterizeCount_; }
    // Font files held in memory: those an opened face reads (tests).
    size_t HeldFileCount() const;

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    uint64_t frame_ = 0;
    uint64_t rasterizeCount_ = 0;
};

// Decodes one UTF-8 character at `i`, advancing `i`; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace pellix::engine
