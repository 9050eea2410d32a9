#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "engine/render/DeviceRegistry.h"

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

uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

SDL_BlendMode ToSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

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

void ReleaseDeviceCopy(Texture::DeviceCopy& copy) {
    if (copy.handle && DeviceAlive(copy.owner)) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.handle));
    }
    copy = {};
}

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // offscreen only; owned
    bool software = false;
    uint64_t id = 0;
    std::vector<SDL_Vertex> scratch;

    ~Impl() {
        UnregisterDevice(id);
        if (target) {
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(target);
        }
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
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
    if (SDL_GetRendererInfo(impl->renderer, &info) == 0) {
        impl->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    impl->id = RegisterDevice();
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

void Renderer::Clear(float r, float g, float b, float a) {
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->renderer, ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    SDL_RenderClear(impl_->renderer);
}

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
    return made;
}

void Renderer::DrawTriangles(const Texture* texture, const Vertex2D* vertices, int vertexCount,
                             const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0) return;
    SDL_Texture* tex = texture ? static_cast<SDL_Texture*>(DeviceTexture(*texture)) : nullptr;
    if (texture && !tex) return;
    auto& out = impl_->scratch;
    out.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex2D& v = vertices[i];
        out[i].position = {v.x, v.y};
        out[i].color = {ToByte(v.r), ToByte(v.g), ToByte(v.b), ToByte(v.a)};
        out[i].tex_coord = {v.u, v.v};
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex, ToSdl(blend));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    } else {
        SDL_SetRenderDrawBlendMode(impl_->renderer, ToSdl(blend));
    }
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
    SDL_SetTextureBlendMode(tex, ToSdl(blend));
    SDL_SetTextureColorMod(tex, ToByte(r), ToByte(g), ToByte(b));
    SDL_SetTextureAlphaMod(tex, ToByte(a));
    SDL_Rect src{int(sx), int(sy), int(sw), int(sh)};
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

void Renderer::SetClip(int x, int y, int w, int h) {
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
    drawCalls_ = 0;
}

void Renderer::Present() {
    EndFrame();
    if (!impl_->target) SDL_RenderPresent(impl_->renderer);
}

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

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height,
                                                        32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "png: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace pellix::engine
