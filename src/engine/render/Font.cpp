/*
 * Opens the package's font files through SDL_ttf and turns strings into cached textures. Each file
 * has one shared TTF_Font, plus a second one when its bold is synthesised, and the faces of every
 * size point to it. Because another face may have resized that font since, Measure() and
 * Rasterize() go through Use(), which sets the size again before each call into SDL_ttf. Finished
 * pictures are stamped with the frame given to SetFrame(), and Trim() drops them by that stamp.
 * Families are referred to by index, so a family is replaced in place and never removed.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/resources/Assets.h"

namespace pellix::engine {

// Needs i < s.size(), and then moves i forward by at least one byte even on bad input, so a loop
// over a string ends. The lead byte gives the length and the top bits, and each following byte
// adds six more: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int len = 1;
    uint32_t cp = 0xFFFD;
    if (c < 0x80) {
        cp = c;
    } else if ((c >> 5) == 0x6) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A character cut off by the end of the string uses up the rest and yields one U+FFFD.
    if (i + len > s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            // Stops on the offending byte rather than after it, since it may start a character of
            // its own: in E2 41 42 only E2 is lost and 41 is decoded next.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += len;
    return cp;
}

namespace {

struct Family {
    std::string name;
    std::string regular;
    // Empty when there is no usable bold file; bold is then synthesised from the regular one.
    std::string bold;
};

// The package name of the first of `names` the package holds ("fonts/<File>"); empty when none.
std::string FindFontFile(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        std::string asset = "fonts/" + name;
        if (Assets::Exists(asset)) return asset;
    }
    return {};
}

// A family's file, read whole from the package.
std::vector<char> ReadFontFile(const std::string& name) {
    std::vector<char> data;
    if (auto bytes = Assets::Read(name)) data.assign(bytes->begin(), bytes->end());
    return data;
}

}  // namespace

// Owns the fonts, their bytes and the caches. A FontFace only borrows its TTF_Font from `shared`,
// and that font in turn reads from `files`, so they have to be released in that order.
struct FontLibrary::Impl {
    std::vector<Family> families;
    // Indices into `families`, in the order they are tried.
    std::vector<int> fallbacks;
    // (family, bold, size) -> face; faces live as long as the library.
    std::map<std::tuple<int, bool, int>, std::unique_ptr<FontFace>> faces;
    struct Cached {
        TexturePtr texture;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<std::string, Cached> texts;
    std::string key;  // scratch
    bool ttfReady = false;
    // One opened font per file (and per synthesised bold), shared by every size of it and set to
    // the size asked for before each use: a font opened once per size kept its own FreeType
    // face, hinting globals, glyph cache and HarfBuzz copy of the layout tables, tens of kB each
    // over the dozens of sizes the screens fit their labels with.
    struct Shared {
        TTF_Font* ttf = nullptr;
        int size = 0;  // the size it is set to now
    };
    // Keyed by path and synthesised bold. The bold style is a setting of the TTF_Font itself, so a
    // file that serves both as regular and as synthesised bold needs two fonts.
    std::map<std::pair<std::string, bool>, Shared> shared;
    // The files of the opened fonts, read once and kept while a font reads from them: FreeType
    // reads glyphs from memory, not by seeking in the file for every glyph. A file only checked
    // (a fallback family no text has needed yet) is not kept.
    std::map<std::string, std::vector<char>> files;

    TTF_Font* Open(const std::string& path, int size) {
        auto it = files.find(path);
        if (it == files.end()) {
            it = files.emplace(path, ReadFontFile(path)).first;
        }
        // A file that could not be read leaves an empty entry behind, which callers clear with
        // ForgetFileUnlessOpen().
        if (it->second.empty()) return nullptr;
        // SDL does not copy these bytes, so the entry in `files` must outlive the font. Adding
        // other files does not move it, as map nodes stay where they are.
        SDL_RWops* rw = SDL_RWFromConstMem(it->second.data(), int(it->second.size()));
        // The 1 hands the stream to the font, which closes it along with itself.
        return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    }

    // Drops the bytes of a file no opened font reads.
    void ForgetFileUnlessOpen(const std::string& path) {
        for (const auto& [k, font] : shared) {
            if (k.first == path && font.ttf) return;
        }
        files.erase(path);
    }

    // The shared font of a file at `size`; null when the file cannot be opened.
    TTF_Font* Sized(const std::string& path, bool synthBold, int size) {
        Shared& s = shared[{path, synthBold}];
        if (!s.ttf) {
            s.ttf = Open(path, size);
            if (!s.ttf) {
                // Removes the blank entry the lookup above created, so a later call tries again;
                // `s` dangles from here on.
                shared.erase({path, synthBold});
                ForgetFileUnlessOpen(path);
                return nullptr;
            }
            // Style, kerning and hinting are set once on opening and survive the size changes
            // below.
            if (synthBold) TTF_SetFontStyle(s.ttf, TTF_STYLE_BOLD);
            TTF_SetFontKerning(s.ttf, 1);
            TTF_SetFontHinting(s.ttf, TTF_HINTING_LIGHT);
            s.size = size;
        } else if (s.size != size) {
            // On failure the recorded size stays as it was, so the next request tries the change
            // again.
            if (TTF_SetFontSize(s.ttf, size) != 0) return nullptr;
            s.size = size;
        }
        return s.ttf;
    }

    // The face's font, set to the face's size.
    TTF_Font* Use(const FontFace& face) {
        const Family& fam = families[size_t(face.family)];
        // Must pick the same file and flag as Face() did. A bold face without a bold file uses the
        // regular path with synthBold set, which is a different entry from the plain regular font.
        const bool haveBold = face.bold && !face.synthBold;
        return Sized(haveBold ? fam.bold : fam.regular, face.synthBold, face.pixelSize);
    }

    // Closes the fonts of family `index` that no other family reads (before it is replaced).
    void CloseFamily(size_t index) {
        const Family& fam = families[index];
        // Two families can name the same file: Get() registers Quicksand as both "Display" and
        // "Round" when Comfortaa is absent. Closing it for one would leave the other's faces with
        // a dead font.
        auto usedElsewhere = [&](const std::string& path) {
            for (size_t i = 0; i < families.size(); ++i) {
                if (i != index && (families[i].regular == path || families[i].bold == path))
                    return true;
            }
            return false;
        };
        for (auto it = shared.begin(); it != shared.end();) {
            const std::string& path = it->first.first;
            if ((path == fam.regular || path == fam.bold) && !usedElsewhere(path)) {
                if (it->second.ttf) TTF_CloseFont(it->second.ttf);
                it = shared.erase(it);
            } else {
                ++it;
            }
        }
        // Only after the loop, when the fonts that read these bytes are closed.
        ForgetFileUnlessOpen(fam.regular);
        ForgetFileUnlessOpen(fam.bold);
    }

    ~Impl() {
        // Fonts must be closed before TTF_Quit(), and before `files` is destroyed, which happens
        // once this body has ended.
        faces.clear();
        for (auto& [k, font] : shared) {
            if (font.ttf) TTF_CloseFont(font.ttf);
        }
        shared.clear();
        if (ttfReady) TTF_Quit();
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "fonts: TTF_Init failed: %s\n", TTF_GetError());
    } else {
        // While this stays false AddFamily() refuses every family, so Face() finds none and
        // returns null.
        impl_->ttfReady = true;
    }
}

FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::Get() {
    // Allocated once and never deleted, so no font is closed during static destruction, when SDL
    // may already have shut down.
    static FontLibrary* lib = [] {
        auto* l = new FontLibrary();
        // The display family: rounded and friendly, with Greek and Cyrillic in Comfortaa.
        std::string reg = FindFontFile({"Comfortaa-Regular.ttf"});
        std::string bold = FindFontFile({"Comfortaa-Bold.ttf"});
        std::string qReg = FindFontFile({"Quicksand-Medium.ttf", "Quicksand-Regular.ttf"});
        std::string qBold = FindFontFile({"Quicksand-Bold.ttf"});
        std::string fReg = FindFontFile({"NotoSans-Regular.ttf", "DejaVuSans.ttf"});
        std::string fBold = FindFontFile({"NotoSans-Bold.ttf", "DejaVuSans-Bold.ttf"});
        if (!reg.empty()) {
            l->AddFamily("Display", reg, bold);
        } else if (!qReg.empty()) {
            l->AddFamily("Display", qReg, qBold);
        } else if (!fReg.empty()) {
            l->AddFamily("Display", fReg, fBold);
        }
        if (!qReg.empty()) l->AddFamily("Round", qReg, qBold);
        if (!fReg.empty()) l->AddFamily("Fallback", fReg, fBold);
        std::string dv = FindFontFile({"DejaVuSans.ttf"});
        if (!dv.empty()) l->AddFamily("Symbols", dv, FindFontFile({"DejaVuSans-Bold.ttf"}));
        // Has to follow the AddFamily() calls, because names are turned into indices here and
        // unknown ones are dropped.
        l->SetFallbacks({"Fallback", "Symbols"});
        if (!l->HasFamily("Display")) {
            std::fprintf(stderr, "fonts: no display font found (install fonts-comfortaa)\n");
        }
        return l;
    }();
    return *lib;
}

bool FontLibrary::AddFamily(const std::string& name, const std::string& regularPath,
                            const std::string& boldPath) {
    if (!impl_->ttfReady) return false;
    // Opened at an arbitrary size just to prove the file is usable; the real font is opened by the
    // first Face() that needs it. The probe is closed before its bytes are dropped, and they stay
    // if another family's font still reads them.
    TTF_Font* probe = impl_->Open(regularPath, 12);
    if (!probe) {
        std::fprintf(stderr, "fonts: cannot open %s: %s\n", regularPath.c_str(), TTF_GetError());
        return false;
    }
    TTF_CloseFont(probe);
    impl_->ForgetFileUnlessOpen(regularPath);
    std::string bold;
    if (!boldPath.empty()) {
        if (TTF_Font* b = impl_->Open(boldPath, 12)) {
            TTF_CloseFont(b);
            // Recorded only if it opened, so a broken bold file is treated like a missing one.
            bold = boldPath;
        }
        impl_->ForgetFileUnlessOpen(boldPath);
    }
    int idx = FindFamily(name);
    if (idx < 0) {
        impl_->families.push_back({name, regularPath, bold});
    } else {
        // Comes before the entry is overwritten, since CloseFamily() reads the old paths from it.
        // The index stays the same, which keeps the fallback list valid.
        impl_->CloseFamily(size_t(idx));
        impl_->families[size_t(idx)] = {name, regularPath, bold};
        for (auto it = impl_->faces.begin(); it != impl_->faces.end();) {
            if (std::get<0>(it->first) == idx) {
                // FontFace pointers handed out earlier for this family are invalid after this;
                // callers must ask Face() again.
                it = impl_->faces.erase(it);
            } else {
                ++it;
            }
        }
        // Text keys start with the family index, so old pictures would otherwise be returned for
        // the new font.
        impl_->texts.clear();
    }
    return true;
}

int FontLibrary::FindFamily(std::string_view name) const {
    for (size_t i = 0; i < impl_->families.size(); ++i) {
        if (impl_->families[i].name == name) return int(i);
    }
    return -1;
}

void FontLibrary::SetFallbacks(std::vector<std::string> names) {
    impl_->fallbacks.clear();
    for (const auto& n : names) {
        int f = FindFamily(n);
        if (f >= 0) impl_->fallbacks.push_back(f);
    }
}

const FontFace* FontLibrary::Face(int family, bool bold, int pixelSize) {
    if (family < 0 || family >= int(impl_->families.size())) return nullptr;
    // Clamped before the key is built, so sizes 0 and 1 share one face.
    pixelSize = std::clamp(pixelSize, 1, 400);
    auto key = std::make_tuple(family, bold, pixelSize);
    auto it = impl_->faces.find(key);
    if (it != impl_->faces.end()) return it->second.get();
    const Family& fam = impl_->families[size_t(family)];
    const bool haveBold = bold && !fam.bold.empty();
    TTF_Font* f = impl_->Sized(haveBold ? fam.bold : fam.regular, bold && !haveBold, pixelSize);
    // Failures are not cached, so the next call tries the file again.
    if (!f) return nullptr;
    auto face = std::make_unique<FontFace>();
    face->ttf = f;
    face->family = family;
    face->bold = bold;
    face->pixelSize = pixelSize;
    // The metrics are read now, while the shared font is at this size, and kept because another
    // face may resize it later.
    face->ascent = TTF_FontAscent(f);
    // SDL_ttf reports the descent as a negative number below the baseline.
    face->descent = -TTF_FontDescent(f);
    face->lineSkip = TTF_FontLineSkip(f);
    face->synthBold = bold && !haveBold;
    const FontFace* out = face.get();
    impl_->faces.emplace(key, std::move(face));
    return out;
}

const FontFace* FontLibrary::FaceFor(int family, bool bold, int pixelSize, uint32_t codepoint) {
    const FontFace* primary = Face(family, bold, pixelSize);
    if (!primary) return nullptr;
    // Blanks and line controls are drawn by whatever face surrounds them.
    if (codepoint < 0x20 || codepoint == ' ') return primary;
    // Whether a font has a glyph does not depend on its size, so the shared font can be asked
    // without Use().
    if (TTF_GlyphIsProvided32(static_cast<TTF_Font*>(primary->ttf), codepoint)) return primary;
    for (int fb : impl_->fallbacks) {
        if (fb == family) continue;
        const FontFace* f = Face(fb, bold, pixelSize);
        if (f && TTF_GlyphIsProvided32(static_cast<TTF_Font*>(f->ttf), codepoint)) return f;
    }
    return primary;
}

int FontLibrary::Measure(const FontFace& face, std::string_view utf8) {
    if (utf8.empty()) return 0;
    // SDL_ttf needs a terminating zero, which a string_view does not promise.
    std::string text(utf8);
    TTF_Font* f = impl_->Use(face);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

TexturePtr FontLibrary::Rasterize(const FontFace& face, std::string_view utf8) {
    if (utf8.empty()) return nullptr;
    // Reuses one buffer, so looking up a cached text seldom allocates. "Play" in bold at 32 pixels
    // from family 0 gives "0b32|Play"; the text comes last, so a '|' inside it cannot be confused
    // with the separator.
    std::string& key = impl_->key;
    key.clear();
    key += std::to_string(face.family);
    key += face.bold ? 'b' : 'r';
    key += std::to_string(face.pixelSize);
    key += '|';
    key.append(utf8);
    auto it = impl_->texts.find(key);
    if (it != impl_->texts.end()) {
        // Renews the stamp, which keeps a text in use from being trimmed.
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    TTF_Font* f = impl_->Use(face);
    if (!f) return nullptr;
    std::string text(utf8);
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), {255, 255, 255, 255});
    if (!s) return nullptr;
    // RGBA32 means the bytes R, G, B, A in memory on any byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    std::vector<uint8_t> px(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because the surface's pitch can be larger than width * 4, while the
        // pixel buffer has no padding.
        std::memcpy(&px[size_t(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    size_t(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    auto tex = Texture::FromPixels(rgba->w, rgba->h, px.data());
    SDL_FreeSurface(rgba);
    ++rasterizeCount_;
    impl_->texts[key] = {tex, frame_};
    return tex;
}

void FontLibrary::Trim(uint64_t frame, uint64_t keepFrames) {
    for (auto it = impl_->texts.begin(); it != impl_->texts.end();) {
        // Adding on the left avoids an unsigned wrap in the first frames, when frame is below
        // keepFrames. With 120 frames to keep, a text last used in frame 10 survives frame 130 and
        // goes in frame 131.
        if (it->second.lastFrame + keepFrames < frame) {
            it = impl_->texts.erase(it);
        } else {
            ++it;
        }
    }
}

size_t FontLibrary::HeldFileCount() const {
    return impl_->files.size();
}

size_t FontLibrary::CachedTextCount() const {
    return impl_->texts.size();
}

}  // namespace pellix::engine
