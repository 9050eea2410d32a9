#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/Matrix4x4.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

SpriteRenderer::SpriteRenderer() = default;
SpriteRenderer::~SpriteRenderer() = default;

Vector2 SpriteRenderer::size() const {
    return sprite ? sprite->size() : Vector2{0, 0};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    if (!ctx.renderer || !sprite || !sprite->texture || sprite->width <= 0 || sprite->height <= 0) {
        return;
    }
    Color c = color;
    if (lit) c = c * ctx.ambient;
    if (c.a <= 0) return;
    const Sprite& s = *sprite;
    const float w = s.width / s.pixelsPerUnit;
    const float h = s.height / s.pixelsPerUnit;
    const float x0 = -s.pivot.x * w, x1 = x0 + w;
    const float y0 = -s.pivot.y * h, y1 = y0 + h;
    const Matrix4x4 m = transform()->localToWorldMatrix();
    // The picture lies in the object's x-z plane (its right along +x, its top along +z);
    // corners bottom-left, bottom-right, top-right, top-left.
    const Vector2 p0 = ctx.ToPixel(m.MultiplyPoint3x4({x0, 0, y0}));
    const Vector2 p1 = ctx.ToPixel(m.MultiplyPoint3x4({x1, 0, y0}));
    const Vector2 p2 = ctx.ToPixel(m.MultiplyPoint3x4({x1, 0, y1}));
    const Vector2 p3 = ctx.ToPixel(m.MultiplyPoint3x4({x0, 0, y1}));
    const float tw = float(s.texture->Width()), th = float(s.texture->Height());
    float u0 = s.x / tw, u1 = (s.x + s.width) / tw;
    float vTop = s.y / th, vBottom = (s.y + s.height) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);

    // A rectangle on screen (turned and/or mirrored, not sheared): the renderer's sprite path.
    const Vector2 ex = p1 - p0, up = p3 - p0;
    const float pw = ex.magnitude(), ph = up.magnitude();
    if (pw < 0.01f || ph < 0.01f) return;
    if (std::fabs(Vector2::Dot(ex, up)) < 0.01f * pw * ph) {
        // Pixel rows run down: an unmirrored picture has its top above its bottom, cross < 0.
        const bool mirrored = ex.x * up.y - ex.y * up.x > 0;
        const float angle = std::atan2(ex.y, ex.x) * 57.29577951308232f;
        const Vector2 centre = (p0 + p2) * 0.5f;
        ctx.renderer->DrawSprite(s.texture.get(), s.x, s.y, s.width, s.height, centre.x, centre.y,
                                 pw, ph, angle, c.r, c.g, c.b, c.a, flipX, flipY != mirrored);
        return;
    }
    Vertex2D q[4] = {{p0.x, p0.y, c.r, c.g, c.b, c.a, u0, vBottom},
                     {p1.x, p1.y, c.r, c.g, c.b, c.a, u1, vBottom},
                     {p2.x, p2.y, c.r, c.g, c.b, c.a, u1, vTop},
                     {p3.x, p3.y, c.r, c.g, c.b, c.a, u0, vTop}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    ctx.renderer->DrawTriangles(s.texture.get(), q, 4, idx, 6);
}

}  // namespace pellix::engine
