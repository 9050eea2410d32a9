/*
 * Gives graphics their default rectangle hit test and draws quads for them. DrawUIQuad maps
 * element corners to pixels, then picks a sprite or quad call for upright, single-coloured
 * pictures and two triangles for the rest.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

namespace pellix::engine {

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? dynamic_cast<RectTransform*>(transform()) : nullptr;
}

bool Graphic::Raycast(Vector2 localPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(localPoint);
}

void DrawUIQuad(UIDrawContext& ctx, const Affine2D& m, const Texture* texture, float x0, float y0,
                float x1, float y1, float u0, float v0, float u1, float v1, Color top, Color bottom,
                bool resample) {
    // Skipped when both ends are transparent; a fade from opaque to clear still draws.
    if (!ctx.renderer || (top.a <= 0 && bottom.a <= 0)) return;
    // Element frame: y up; (x0, y0) bottom-left. Texture v runs down, so v0 is the bottom row.
    const Vector2 p0 = ctx.ToPixel(m.Apply({x0, y0}));
    const Vector2 p1 = ctx.ToPixel(m.Apply({x1, y0}));
    const Vector2 p2 = ctx.ToPixel(m.Apply({x1, y1}));
    const Vector2 p3 = ctx.ToPixel(m.Apply({x0, y1}));
    const bool flat = top == bottom;
    // Upright within a hundredth of a pixel and not mirrored. Pixel y runs down, so the top edge
    // p3 has the smaller y.
    if (flat && texture && std::fabs(p1.y - p0.y) < 0.01f && std::fabs(p3.x - p0.x) < 0.01f &&
        p1.x > p0.x && p3.y < p0.y) {
        // The source rectangle is in texture pixels from its top row v1. On a 64x64 texture, u 0
        // to 0.5 and v 0.25 to 0.75 give x 0, y 16, 32x32.
        const float tw = float(texture->Width()), th = float(texture->Height());
        if (resample) {
            // DrawSprite is given the centre of the target, DrawQuad below its top-left corner.
            ctx.renderer->DrawSprite(texture, u0 * tw, v1 * th, (u1 - u0) * tw, (v0 - v1) * th,
                                     (p0.x + p1.x) * 0.5f, (p3.y + p0.y) * 0.5f, p1.x - p0.x,
                                     p0.y - p3.y, 0, top.r, top.g, top.b, top.a);
            return;
        }
        ctx.renderer->DrawQuad(texture, u0 * tw, v1 * th, (u1 - u0) * tw, (v0 - v1) * th, p0.x,
                               p3.y, p1.x - p0.x, p0.y - p3.y, top.r, top.g, top.b, top.a);
        return;
    }
    // Vertex colours carry the vertical gradient, and the two triangles share the p0 to p2
    // diagonal.
    Vertex2D q[4] = {{p0.x, p0.y, bottom.r, bottom.g, bottom.b, bottom.a, u0, v0},
                     {p1.x, p1.y, bottom.r, bottom.g, bottom.b, bottom.a, u1, v0},
                     {p2.x, p2.y, top.r, top.g, top.b, top.a, u1, v1},
                     {p3.x, p3.y, top.r, top.g, top.b, top.a, u0, v1}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    ctx.renderer->DrawTriangles(texture, q, 4, idx, 6);
}

}  // namespace pellix::engine
