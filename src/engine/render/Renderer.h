#pragma once
// The drawing device: triangles in screen pixels with per-vertex colour and texture coordinates,
// over SDL_Renderer. Made either on a window (platform/sdl) or offscreen on an in-memory surface
// with SDL's software renderer, which needs no video driver at all (tests, screenshots).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace pellix::engine {

// One vertex in screen pixels, (0, 0) top-left, y down. Colour channels 0-1, straight alpha.
struct Vertex2D {
    float x = 0, y = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float u = 0, v = 0;
};

enum class BlendMode { Alpha, Additive };

class Renderer {
public:
    // A software renderer drawing into its own width × height RGBA surface.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    // Wraps an SDL_Renderer made by the window backend; the Renderer never destroys it.
    static std::unique_ptr<Renderer> Wrap(void* sdlRenderer);
    ~Renderer();

    int Width() const;  // output size in pixels
    int Height() const;
    uint64_t Id() const;
    // Counts presented frames; caches use it to drop what has not been drawn for a while.
    uint64_t FrameNumber() const { return frame_; }
    bool IsSoftware() const;
    // A window is drawn by a hardware (GL) renderer: a texture it uploaded keeps only its device
    // copy, so nothing else may draw it from its pixels (no CPU-side baking).
    static bool ScreenDrawsFromDevice();

    void Clear(float r, float g, float b, float a = 1);
    // Triangles: `indices` index `vertices` (three per triangle); null indices draw the vertices
    // in threes. A null texture fills with the vertex colours.
    void DrawTriangles(const Texture* texture, const Vertex2D* vertices, int vertexCount,
                       const int* indices, int indexCount, BlendMode blend = BlendMode::Alpha);
    // An axis-aligned textured quad: the common sprite case, drawn with the renderer's fast blit.
    // (sx, sy, sw, sh) is the source rectangle in texture pixels; flips mirror the picture.
    void DrawQuad(const Texture* texture, float sx, float sy, float sw, float sh, float x, float y,
                  float w, float h, float r, float g, float b, float a, bool flipX = false,
                  bool flipY = false, BlendMode blend = BlendMode::Alpha);
    // A picture centred at (cx, cy), w x h pixels, turned by `angleDeg` clockwise on screen.
    // On the software renderer the picture is resampled once per (size, angle step) with proper
    // filtering and cached, so every later frame is an unscaled blit; other renderers draw it as
    // two textured triangles.
    void DrawSprite(const Texture* texture, float sx, float sy, float sw, float sh, float cx,
                    float cy, float w, float h, float angleDeg, float r, float g, float b, float a,
                    bool flipX = false, bool flipY = false, BlendMode blend = BlendMode::Alpha);
    // Pictures resampled so far for DrawSprite (for tests and diagnostics).
    size_t SpriteCacheSize() const;

    // Clips later drawing to the pixel rectangle; a zero-size rectangle turns clipping off.
    void SetClip(int x, int y, int w, int h);
    // A clip rectangle in pixels, (0, 0) top-left; w or h 0: no clipping.
    struct ClipRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const ClipRect&) const = default;
    };
    // The clip in force, and every clip set since the frame began (the last Clear) in order, a
    // turn-off included, so a test can see what a list's mask cut without reading pixels.
    ClipRect Clip() const { return clip_; }
    const std::vector<ClipRect>& ClipsThisFrame() const { return clips_; }

    // Ends the frame (for a window renderer the window presents it).
    void EndFrame();
    void Present();

    // The current output, R, G, B, A bytes row by row.
    std::vector<uint8_t> ReadPixels() const;
    // Writes the current output as a PNG; false (and a console message) on failure.
    bool SavePng(const std::string& path) const;

    // The device copy of `texture`, uploaded or refreshed when needed (SDL_Texture*).
    void* DeviceTexture(const Texture& texture);

    // Number of triangle and quad submissions since the last EndFrame (for the benchmarks).
    int DrawCalls() const { return drawCalls_; }

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    ClipRect clip_;
    std::vector<ClipRect> clips_;
};

// Writes R, G, B, A bytes (width × height) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace pellix::engine
