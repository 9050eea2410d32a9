/*
 * Draws pictures and triangles through an SDL renderer, either a software one painting into its
 * own surface or one wrapped from outside. DrawSprite chooses between DrawQuad, turned triangles
 * and a cache of resampled pictures; textured draws get their SDL texture from DeviceTexture,
 * which uploads on first use or after a version change. Device ids sit in a mutex-guarded set
 * shared by all renderers, so a texture can tell whether the device holding its copy still exists.
 * EndFrame, which Present also calls, closes a frame and advances the counter by which cached
 * pictures age.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/render/DeviceRegistry.h"
#include "engine/render/PngIO.h"
#include "engine/render/Resample.h"

namespace pellix::engine {

namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::set<uint64_t>& LiveDevices() {
    static std::set<uint64_t> live;
    return live;
}

// Maps 0..1 to 0..255 with rounding, so 0.5 gives 128. The negated test also sends NaN to 0, which
// a plain v <= 0 would let through to the cast.
uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

SDL_BlendMode ToSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

// Ids start at 1 and are not reused, so 0 can stand for no device and an old copy cannot match a
// newer renderer.
uint64_t RegisterDevice() {
    static std::atomic<uint64_t> next{1};
    uint64_t id = next++;
    std::lock_guard lock(RegistryMutex());
    LiveDevices().insert(id);
    return id;
}

void UnregisterDevice(uint64_t id) {
    std::lock_guard lock(RegistryMutex());
    LiveDevices().erase(id);
}

bool DeviceAlive(uint64_t id) {
    std::lock_guard lock(RegistryMutex());
    return LiveDevices().count(id) != 0;
}

// Destroying a renderer already frees its SDL textures, so the handle is destroyed only while its
// owner is registered; otherwise it is just forgotten. Either way the slot ends up empty.
void ReleaseDeviceCopy(Texture::DeviceCopy& copy) {
    if (copy.handle && DeviceAlive(copy.owner)) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.handle));
    }
    copy = {};
}

namespace {
// The hardware window renderer, while there is one (ScreenDrawsFromDevice).
std::atomic<uint64_t> deviceOnlyScreen{0};
}  // namespace

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // offscreen only; owned
    bool software = false;
    // A window's hardware renderer: a texture's pixels go once its device copy is made, or
    // every picture and text would sit in memory twice (here and in the driver).
    bool dropPicturePixels = false;
    uint64_t id = 0;
    std::vector<SDL_Vertex> scratch;

    // Resampled pictures for DrawSprite on the software renderer.
    struct SpriteKey {
        // Whatever changes the resampled pixels belongs in this key. Tint, alpha and blend mode
        // are left out because DrawQuad applies them when the cached picture is drawn.
        uint64_t texture;
        uint32_t version;
        int sx, sy, sw, sh, w, h, step;
        bool flipX, flipY;
        bool operator==(const SpriteKey&) const = default;
    };
    struct SpriteKeyHash {
        size_t operator()(const SpriteKey& k) const {
            size_t h = std::hash<uint64_t>()(k.texture);
            for (int v : {int(k.version), k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.step,
                          int(k.flipX) * 2 + int(k.flipY)}) {
                // Order matters in this mix, so swapping width and height gives a different chain.
                // Collisions cost only time, since equality compares the full fields.
                h = h * 1000003u ^ std::hash<int>()(v);
            }
            return h;
        }
    };
    struct SpriteEntry {
        TexturePtr texture;  // its device copy only: the pixels go once it is made
        size_t bytes = 0;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<SpriteKey, SpriteEntry, SpriteKeyHash> sprites;
    size_t spriteBytes = 0;

    // The exchange clears the screen id only if it is still ours, so a renderer wrapped later
    // keeps its claim. Unregistering comes before the SDL renderer goes, and before the cached
    // sprites are destroyed as members, so that no copy is released against a dead device. Only an
    // offscreen renderer is destroyed here, ahead of the surface it paints into; a wrapped one
    // stays with its creator.
    ~Impl() {
        if (dropPicturePixels) {
            uint64_t mine = id;
            deviceOnlyScreen.compare_exchange_strong(mine, 0);
        }
        UnregisterDevice(id);
        if (target) {
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(target);
        }
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as its unique_ptr needs in order to delete it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        std::fprintf(stderr, "renderer: no offscreen surface: %s\n", SDL_GetError());
        return nullptr;
    }
    // The software renderer paints straight into this surface, so the two must live together;
    // until Impl takes them over, a failure has to free the surface by hand.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        std::fprintf(stderr, "renderer: no software renderer: %s\n", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->renderer = r;
    impl->target = surface;
    impl->software = true;
    impl->id = RegisterDevice();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::Wrap(void* sdlRenderer) {
    if (!sdlRenderer) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->renderer = static_cast<SDL_Renderer*>(sdlRenderer);
    SDL_RendererInfo info{};
    // If the query fails, software stays false and the renderer is handled as a hardware one, with
    // picture pixels dropped after upload.
    if (SDL_GetRendererInfo(impl->renderer, &info) == 0) {
        impl->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    impl->id = RegisterDevice();
    if (!impl->software) {
        impl->dropPicturePixels = true;
        deviceOnlyScreen = impl->id;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

int Renderer::Width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int Renderer::Height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}

uint64_t Renderer::Id() const {
    return impl_->id;
}
bool Renderer::IsSoftware() const {
    return impl_->software;
}

bool Renderer::ScreenDrawsFromDevice() {
    return deviceOnlyScreen != 0;
}

// Starts the list of clip rectangles afresh but leaves the clip now in force unchanged.
void Renderer::Clear(float r, float g, float b, float a) {
    clips_.clear();
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->renderer, ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    SDL_RenderClear(impl_->renderer);
}

// Returns the SDL texture for a picture, uploading only when the copy is absent, stale or another
// renderer's. A texture has a single copy slot, so a foreign copy is released before ours is made.
// Null means an empty picture or a failed upload, and callers then draw nothing. The handle stays
// owned by the copy slot.
void* Renderer::DeviceTexture(const Texture& texture) {
    Texture::DeviceCopy& copy = texture.Device();
    if (copy.handle && copy.owner == impl_->id && copy.version == texture.Version()) {
        return copy.handle;
    }
    if (copy.handle && copy.owner != impl_->id) {
        // Made by another renderer: leave that one's copy to it and make our own.
        ReleaseDeviceCopy(copy);
    }
    if (texture.Width() <= 0 || texture.Height() <= 0) return nullptr;
    // This surface only borrows the texture's pixels, in rows of width * 4 bytes without padding;
    // freeing it later leaves them alone.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(texture.Pixels().data()), texture.Width(), texture.Height(), 32,
        texture.Width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!src) return nullptr;
    SDL_Texture* made = nullptr;
    if (copy.handle && copy.owner == impl_->id) {
        // Same size and renderer: refresh in place.
        int w = 0, h = 0;
        SDL_QueryTexture(static_cast<SDL_Texture*>(copy.handle), nullptr, nullptr, &w, &h);
        if (w == texture.Width() && h == texture.Height()) {
            SDL_Texture* t = static_cast<SDL_Texture*>(copy.handle);
            // SDL chose the texture's format when it was created, and SDL_UpdateTexture does not
            // convert, so the pixels are first brought into that format.
            Uint32 format = 0;
            SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(src, format, 0);
            if (conv) {
                SDL_UpdateTexture(t, nullptr, conv->pixels, conv->pitch);
                SDL_FreeSurface(conv);
                made = t;
            }
        }
        if (!made) ReleaseDeviceCopy(copy);
    }
    if (!made) made = SDL_CreateTextureFromSurface(impl_->renderer, src);
    SDL_FreeSurface(src);
    if (!made) {
        std::fprintf(stderr, "renderer: texture upload failed: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, texture.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    copy.handle = made;
    copy.owner = impl_->id;
    copy.version = texture.Version();
    // Must follow the upload, which reads these pixels.
    if (impl_->dropPicturePixels) texture.ReleasePixels();
    return made;
}

void Renderer::DrawTriangles(const Texture* texture, const Vertex2D* vertices, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0) return;
    SDL_Texture* tex = texture ? static_cast<SDL_Texture*>(DeviceTexture(*texture)) : nullptr;
    // A failed upload skips the draw; going on with a null texture would paint a plain coloured
    // shape instead.
    if (texture && !tex) return;
    auto& out = impl_->scratch;
    out.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex2D& v = vertices[i];
        out[i].position = {v.x, v.y};
        out[i].color = {ToByte(v.r), ToByte(v.g), ToByte(v.b), ToByte(v.a)};
        out[i].tex_coord = {v.u, v.v};
    }
    // Opaque geometry needs no blending, which the software rasteriser does per pixel.
    bool solid = blend == BlendMode::Alpha && (!texture || texture->Opaque());
    // Tests the rounded byte, so alpha 0.999 counts as opaque (254.745 + 0.5 truncates to 255).
    // One translucent vertex is enough to bring blending back.
    for (int i = 0; i < vertexCount && solid; ++i)
        solid = out[i].color.a == 255;
    if (tex) {
        SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : ToSdl(blend));
        // DrawQuad leaves its tint on the same SDL texture; here colour comes from the vertices,
        // so the modulation is returned to neutral.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    } else {
        SDL_SetRenderDrawBlendMode(impl_->renderer, solid ? SDL_BLENDMODE_NONE : ToSdl(blend));
    }
    // With null indices the vertices are taken in order, three to a triangle.
    SDL_RenderGeometry(impl_->renderer, tex, out.data(), vertexCount, indices,
                       indices ? indexCount : 0);
    ++drawCalls_;
}

void Renderer::DrawQuad(const Texture* texture, float sx, float sy, float sw, float sh, float x,
                        float y, float w, float h, float r, float g, float b, float a, bool flipX,
                        bool flipY, BlendMode blend) {
    if (w == 0 || h == 0 || a <= 0) return;
    if (flipX || flipY || !texture) {
        // Mirrored pictures go through the triangle path: the software renderer's mirrored blit
        // makes a temporary copy of the picture every call.
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (texture && texture->Width() > 0 && texture->Height() > 0) {
            u0 = sx / texture->Width();
            u1 = (sx + sw) / texture->Width();
            v0 = sy / texture->Height();
            v1 = (sy + sh) / texture->Height();
        }
        if (flipX) std::swap(u0, u1);
        if (flipY) std::swap(v0, v1);
        Vertex2D q[4] = {{x, y, r, g, b, a, u0, v0},
                         {x + w, y, r, g, b, a, u1, v0},
                         {x + w, y + h, r, g, b, a, u1, v1},
                         {x, y + h, r, g, b, a, u0, v1}};
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        DrawTriangles(texture, q, 4, idx, 6, blend);
        return;
    }
    SDL_Texture* tex = static_cast<SDL_Texture*>(DeviceTexture(*texture));
    if (!tex) return;
    const bool solid = blend == BlendMode::Alpha && texture->Opaque() && a >= 1.0f;
    SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : ToSdl(blend));
    SDL_SetTextureColorMod(tex, ToByte(r), ToByte(g), ToByte(b));
    SDL_SetTextureAlphaMod(tex, ToByte(a));
    // A source thinner than a texel (the middle of a nine-slice whose borders meet, stretched
    // to fill a taller plate) repeats the texel row or column it sits on: an empty source
    // rectangle would draw nothing at all, leaving a see-through band in the picture.
    auto texel = [](float start, float size, int extent) {
        // A zero-width source at 10 gives floor(9.5) = 9, the texel just before that edge; at 0
        // the floor gives -1 and the clamp lifts it to 0. The inner max keeps the clamp's bounds
        // in order for an empty extent.
        return std::clamp(static_cast<int>(std::floor(start + size * 0.5f - 0.5f)), 0,
                          std::max(extent - 1, 0));
    };
    SDL_Rect src{int(sx), int(sy), int(sw), int(sh)};
    if (src.w < 1) src = {texel(sx, sw, texture->Width()), src.y, 1, src.h};
    if (src.h < 1) src = {src.x, texel(sy, sh, texture->Height()), src.w, 1};
    // A negative size means the rectangle extends left or up from its origin: x 10 with w -4
    // becomes x 6 with w 4. The picture is not mirrored on this path.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    SDL_FRect dst{x, y, w, h};
    SDL_RenderCopyF(impl_->renderer, tex, &src, &dst);
    ++drawCalls_;
}

namespace {
// Angle steps of the software renderer's turned-picture cache: 5 degrees.
constexpr int kAngleSteps = 72;
// Pictures larger than this are drawn directly rather than resampled.
constexpr int kMaxCachedPixels = 2048 * 2048;
// Cached pictures are dropped after this many frames without use, and the oldest ones first
// once the cache holds this many bytes.
constexpr uint64_t kSpriteKeepFrames = 180;
constexpr size_t kSpriteCacheBytes = size_t(96) << 20;
}  // namespace

size_t Renderer::SpriteCacheSize() const {
    return impl_->sprites.size();
}

void Renderer::DrawSprite(const Texture* texture, float sx, float sy, float sw, float sh, float cx,
                          float cy, float w, float h, float angleDeg, float r, float g, float b,
                          float a, bool flipX, bool flipY, BlendMode blend) {
    if (!texture || w < 0.5f || h < 0.5f || a <= 0) return;
    angleDeg = std::fmod(angleDeg, 360.0f);
    if (angleDeg < 0) angleDeg += 360.0f;
    // The modulo folds the top of the circle back to zero: 358 degrees is 71.6 steps, rounds to 72
    // and becomes 0. 47 degrees is 9.4 steps and is drawn from the cache at step 9, or 45 degrees.
    int step = int(std::lround(angleDeg / 360.0f * kAngleSteps)) % kAngleSteps;
    const int W = int(std::lround(w)), H = int(std::lround(h));
    // An unturned picture within half a pixel of its source size gains nothing from resampling, so
    // it skips the cache.
    const bool exact = step == 0 && std::fabs(w - sw) < 0.5f && std::fabs(h - sh) < 0.5f;
    if (!impl_->software || exact || W * H > kMaxCachedPixels || W <= 0 || H <= 0) {
        // A software renderer treats angles that round to step 0 as upright, as its cache would.
        // Hardware takes this branch only at exactly 0 and otherwise turns by the true angle.
        if (angleDeg == 0.0f || (impl_->software && step == 0)) {
            DrawQuad(texture, sx, sy, sw, sh, cx - w * 0.5f, cy - h * 0.5f, w, h, r, g, b, a, flipX,
                     flipY, blend);
            return;
        }
        // Turned: two triangles around the centre.
        const float rad = angleDeg * 3.14159265358979f / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float hw = w * 0.5f, hh = h * 0.5f;
        const float tw = float(texture->Width()), th = float(texture->Height());
        float u0 = sx / tw, u1 = (sx + sw) / tw, v0 = sy / th, v1 = (sy + sh) / th;
        if (flipX) std::swap(u0, u1);
        if (flipY) std::swap(v0, v1);
        // Rotates an offset from the centre. With y down, positive angles turn clockwise: at 90
        // degrees the offset (10, -5) becomes (5, 10).
        auto corner = [&](float x, float y, float u, float v) {
            return Vertex2D{cx + x * cs - y * sn, cy + x * sn + y * cs, r, g, b, a, u, v};
        };
        Vertex2D q[4] = {corner(-hw, -hh, u0, v0), corner(hw, -hh, u1, v0), corner(hw, hh, u1, v1),
                         corner(-hw, hh, u0, v1)};
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        DrawTriangles(texture, q, 4, idx, 6, blend);
        return;
    }
    // The source rectangle is cut to whole texels, and the same integers go to ResamplePicture, so
    // calls differing only by a fraction share one correct entry. A changed texture has a new
    // version and gets a new entry, while the old one ages out.
    Impl::SpriteKey key{
        texture->Id(), texture->Version(), int(sx), int(sy), int(sw), int(sh), W, H, step, flipX,
        flipY};
    auto it = impl_->sprites.find(key);
    if (it == impl_->sprites.end()) {
        int ow = 0, oh = 0;
        auto px = ResamplePicture(*texture, key.sx, key.sy, key.sw, key.sh, W, H,
                                  float(step) * 360.0f / kAngleSteps, flipX, flipY, ow, oh);
        Impl::SpriteEntry e;
        e.texture = Texture::FromPixels(ow, oh, px.data());
        // Set before DeviceTexture, which applies the scale mode as it uploads.
        e.texture->smooth = false;
        // If the upload fails the pixels are kept, so DrawQuad below and later frames can try
        // again.
        if (DeviceTexture(*e.texture) != nullptr) e.texture->ReleasePixels();
        e.bytes = px.size();
        impl_->spriteBytes += e.bytes;
        it = impl_->sprites.emplace(key, std::move(e)).first;
    }
    // Stamped on hits as well as new entries; EndFrame judges age by this alone.
    it->second.lastFrame = frame_;
    const Texture& t = *it->second.texture;
    // Whole pixels: the cached picture is drawn 1:1.
    const float left = std::round(cx - t.Width() * 0.5f), top = std::round(cy - t.Height() * 0.5f);
    DrawQuad(&t, 0, 0, float(t.Width()), float(t.Height()), left, top, float(t.Width()),
             float(t.Height()), r, g, b, a, false, false, blend);
}

// A width or height of zero or less switches clipping off instead of hiding everything. Past 1024
// entries only the record stops growing; SDL still receives each clip.
void Renderer::SetClip(int x, int y, int w, int h) {
    clip_ = w <= 0 || h <= 0 ? ClipRect{} : ClipRect{x, y, w, h};
    // Bounded: a frame sets a handful; a runaway tree must not grow this without end.
    if (clips_.size() < 1024) clips_.push_back(clip_);
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(impl_->renderer, nullptr);
    } else {
        SDL_Rect r{x, y, w, h};
        SDL_RenderSetClipRect(impl_->renderer, &r);
    }
}

void Renderer::EndFrame() {
    SDL_RenderFlush(impl_->renderer);
    ++frame_;
    if (frame_ % 60 == 0 || impl_->spriteBytes > kSpriteCacheBytes) {
        auto& cache = impl_->sprites;
        // Over the byte limit, only pictures drawn in the frame just ended survive: one stamped 9
        // stays when frame_ has become 10 (9 + 1 < 10 is false), one stamped 8 goes. Otherwise the
        // sweep runs every 60 frames, so a picture last used in frame 10 leaves at frame 240, the
        // first multiple of 60 above 190.
        const uint64_t keep = impl_->spriteBytes > kSpriteCacheBytes ? 1 : kSpriteKeepFrames;
        for (auto it = cache.begin(); it != cache.end();) {
            if (it->second.lastFrame + keep < frame_) {
                impl_->spriteBytes -= it->second.bytes;
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    }
    drawCalls_ = 0;
}

void Renderer::Present() {
    EndFrame();
    // An offscreen renderer has no window to show; the flush in EndFrame has already put the
    // drawing into its surface.
    if (!impl_->target) SDL_RenderPresent(impl_->renderer);
}

// Flushes first so that draws still queued in SDL are included. The result is tightly packed RGBA,
// and it has full size even when the read fails.
std::vector<uint8_t> Renderer::ReadPixels() const {
    const int w = Width(), h = Height();
    std::vector<uint8_t> px(size_t(w) * h * 4);
    SDL_RenderFlush(impl_->renderer);
    if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) !=
        0) {
        std::fprintf(stderr, "renderer: cannot read pixels: %s\n", SDL_GetError());
    }
    return px;
}

bool Renderer::SavePng(const std::string& path) const {
    auto px = ReadPixels();
    return WritePng(path, Width(), Height(), px.data());
}

// Expects width * height * 4 bytes in rows without padding. The surface borrows them, so they need
// to stay valid only during this call, and as it is already RGBA32 the encoder reads it without
// converting.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height,
                                                        32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = engine::SavePng(s, path);
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace pellix::engine
