/*
 * Draws a sprite or a flat colour as a plain, nine-sliced or partly filled rectangle. Draw first
 * settles the colour, the texture coordinates and the aspect-corrected rectangle, which the later
 * branches share. Sliced and straight fills go through DrawUIQuad, while a radial fill builds its
 * own triangles in the context's scratch buffer. A sliced image with no texture or no border falls
 * through to the plain quad at the end.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace pellix::engine {

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    const Vector2 size = sprite->size() * 100.0f;
    // With both anchors at one point the parent's size no longer adds to the rectangle, so
    // sizeDelta is the size itself.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = size;
}

namespace {

// Point where the ray from the centre at `angle` (radians, 0 = +x, counter-clockwise) leaves
// the rectangle.
Vector2 RayToEdge(const UIRect& r, float angle) {
    // The nearer of the two edge distances wins. For a 200x100 rectangle at 45 degrees they are
    // about 141 and 71, so the ray leaves through the top, 50 units right of the centre.
    const Vector2 c = r.center();
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    float t = 1e30f;
    // An almost vertical ray does not meet the side edges, and skipping it avoids dividing by
    // zero; sine and cosine cannot both be this small.
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hx / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hy / std::fabs(dy));
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::Draw(UIDrawContext& ctx, const Affine2D& m, float alpha) {
    const RectTransform* rt = rectTransform();
    if (!rt || !ctx.renderer) return;
    UIRect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    Color c = color * stateTint;
    c.a *= alpha;
    if (c.a <= 0) return;

    const Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
    // Without a texture these defaults go along with a flat quad. v runs down the picture, so vTop
    // is the smaller one.
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    if (tex) {
        const float tw = float(tex->Width()), th = float(tex->Height());
        u0 = sprite->x / tw;
        u1 = (sprite->x + sprite->width) / tw;
        vTop = sprite->y / th;
        vBottom = (sprite->y + sprite->height) / th;
        // Fits the picture inside and centres it: a 2:1 sprite in 300x100 becomes 200 wide, moved
        // right by 50.
        if (preserveAspect && sprite->height > 0 && sprite->width > 0) {
            const float aspect = sprite->width / sprite->height;
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
    }

    if (type == Type::Sliced && tex && sprite->border.any()) {
        // Border sizes in units: picture pixels over the sprite's density.
        const float k = 100.0f / sprite->pixelsPerUnit * pixelsPerUnitMultiplier;
        float bl = sprite->border.left * k, br = sprite->border.right * k;
        float bb = sprite->border.bottom * k, bt = sprite->border.top * k;
        // A rectangle smaller than its borders shrinks them evenly.
        if (bl + br > r.width && bl + br > 0) {
            // Borders of 30 and 30 in a width of 40 are scaled by two thirds to 20 each, leaving
            // no middle column.
            const float s = r.width / (bl + br);
            bl *= s;
            br *= s;
        }
        if (bb + bt > r.height && bb + bt > 0) {
            const float s = r.height / (bb + bt);
            bb *= s;
            bt *= s;
        }
        const float tw = float(tex->Width()), th = float(tex->Height());
        float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
        // This holds just for maps without rotation or mirroring, where x and y can be rounded
        // separately. At scale 1.92 with no offset, x = 10 is pixel 19.2, which rounds to 19 and
        // maps back to about 9.9.
        if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 && ctx.scale > 0) {
            // Put the seams between the nine pieces on whole pixels, so neighbours share an edge
            // exactly (no gap, no double-drawn column).
            for (float& x : xs)
                x = (std::round((m.a * x + m.tx) * ctx.scale) / ctx.scale - m.tx) / m.a;
            for (float& y : ys)
                y = (std::round((m.d * y + m.ty) * ctx.scale) / ctx.scale - m.ty) / m.d;
        }
        // Cut in texture pixels, so borders that were shrunk or snapped above still show their
        // whole picture part. The rows run from bottom to top, to match ys.
        const float us[4] = {u0, (sprite->x + sprite->border.left) / tw,
                             (sprite->x + sprite->width - sprite->border.right) / tw, u1};
        const float vs[4] = {vBottom, (sprite->y + sprite->height - sprite->border.bottom) / th,
                             (sprite->y + sprite->border.top) / th, vTop};
        for (int yi = 0; yi < 3; ++yi) {
            for (int xi = 0; xi < 3; ++xi) {
                // A border of zero, or a squeezed-out middle, leaves pieces with no area.
                if (xs[xi + 1] - xs[xi] <= 0.001f || ys[yi + 1] - ys[yi] <= 0.001f) continue;
                DrawUIQuad(ctx, m, tex, xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi],
                           us[xi + 1], vs[yi + 1], c, c, true);
            }
        }
        return;
    }

    if (type == Type::Filled) {
        const float f = Mathf::Clamp01(fillAmount);
        if (f <= 0) return;
        // The texture range is cut by the same fraction as the rectangle, so the picture is
        // uncovered rather than squeezed. With f = 0.25 from the right, a width of 200 draws its
        // last 50 units using the last quarter of the u range.
        if (fillMethod == FillMethod::Horizontal) {
            float x0 = r.xMin(), x1 = r.xMax(), a0 = u0, a1 = u1;
            if (fillOrigin == Right) {
                x0 = r.xMax() - r.width * f;
                a0 = u1 - (u1 - u0) * f;
            } else {
                x1 = r.xMin() + r.width * f;
                a1 = u0 + (u1 - u0) * f;
            }
            DrawUIQuad(ctx, m, tex, x0, r.yMin(), x1, r.yMax(), a0, vBottom, a1, vTop, c, c);
            return;
        }
        if (fillMethod == FillMethod::Vertical) {
            float y0 = r.yMin(), y1 = r.yMax(), b0 = vBottom, b1 = vTop;
            if (fillOrigin == Top) {
                y0 = r.yMax() - r.height * f;
                b0 = vTop + (vBottom - vTop) * f;
            } else {
                y1 = r.yMin() + r.height * f;
                b1 = vBottom - (vBottom - vTop) * f;
            }
            DrawUIQuad(ctx, m, tex, r.xMin(), y0, r.xMax(), y1, u0, b0, u1, b1, c, c);
            return;
        }
        // Radial: a fan from the centre, swept from the origin side by f of a full turn.
        static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees)
        // An origin outside 0 to 3 is clamped to keep the table index valid. Angles grow
        // counter-clockwise, so a clockwise fill sweeps negative: a quarter from the bottom runs
        // from -90 to -180 degrees, the lower left.
        const float start = kStart[std::clamp(fillOrigin, 0, 3)] * Mathf::Deg2Rad;
        const float sweep = f * 2 * Mathf::PI * (fillClockwise ? -1.0f : 1.0f);
        // Sample the sweep finely and add the rectangle's corners so edges stay straight.
        thread_local std::vector<float> angles;
        angles.clear();
        // One sample for about every 6 degrees, so a quarter turn takes around 15 steps.
        const int steps = std::max(2, int(std::ceil(std::fabs(sweep) / (6 * Mathf::Deg2Rad))));
        for (int i = 0; i <= steps; ++i)
            angles.push_back(start + sweep * float(i) / float(steps));
        const Vector2 cc = r.center();
        auto toUv = [&](Vector2 p, float& u, float& v) {
            const float fx = (p.x - r.xMin()) / r.width, fy = (p.y - r.yMin()) / r.height;
            u = u0 + (u1 - u0) * fx;
            v = vBottom + (vTop - vBottom) * fy;
        };
        // Holds three separate vertices per triangle, which is why the draw call below passes no
        // indices.
        auto& verts = ctx.vertices;
        verts.clear();
        float cu, cv;
        toUv(cc, cu, cv);
        const Vector2 pc = ctx.ToPixel(m.Apply(cc));
        Vector2 prev = RayToEdge(r, angles[0]);
        for (size_t i = 1; i < angles.size(); ++i) {
            const float a0 = angles[i - 1], a1 = angles[i];
            // Corner between the two samples?
            for (int k = 0; k < 4; ++k) {
                const Vector2 corner{k == 0 || k == 3 ? r.xMax() : r.xMin(),
                                     k < 2 ? r.yMax() : r.yMin()};
                // atan2 answers within half a turn of zero, but the sweep can reach -450 degrees.
                // In a square, the corner at 135 degrees becomes -225 for the segment from -228 to
                // -222.
                const float ca = std::atan2(corner.y - cc.y, corner.x - cc.x);
                // Bring the corner's angle into the segment's range.
                float t = ca;
                const float lo = std::min(a0, a1), hi = std::max(a0, a1);
                while (t < lo)
                    t += 2 * Mathf::PI;
                while (t > hi)
                    t -= 2 * Mathf::PI;
                // Strict on both sides: a corner that falls exactly on a sample is already reached
                // by RayToEdge.
                if (t > lo && t < hi) {
                    const Vector2 pts[2] = {prev, corner};
                    Vertex2D tri[3];
                    tri[0] = {pc.x, pc.y, c.r, c.g, c.b, c.a, cu, cv};
                    for (int j = 0; j < 2; ++j) {
                        const Vector2 px = ctx.ToPixel(m.Apply(pts[j]));
                        float u, v;
                        toUv(pts[j], u, v);
                        tri[1 + j] = {px.x, px.y, c.r, c.g, c.b, c.a, u, v};
                    }
                    verts.insert(verts.end(), tri, tri + 3);
                    // The rest of the segment starts from the corner. Joining the two samples
                    // directly would cut the corner off.
                    prev = corner;
                }
            }
            const Vector2 next = RayToEdge(r, a1);
            const Vector2 pts[2] = {prev, next};
            Vertex2D tri[3];
            tri[0] = {pc.x, pc.y, c.r, c.g, c.b, c.a, cu, cv};
            for (int j = 0; j < 2; ++j) {
                const Vector2 px = ctx.ToPixel(m.Apply(pts[j]));
                float u, v;
                toUv(pts[j], u, v);
                tri[1 + j] = {px.x, px.y, c.r, c.g, c.b, c.a, u, v};
            }
            verts.insert(verts.end(), tri, tri + 3);
            prev = next;
        }
        if (!verts.empty())
            ctx.renderer->DrawTriangles(tex, verts.data(), int(verts.size()), nullptr, 0);
        return;
    }

    // Reached by plain images too. The last argument asks for a cached filtered copy, which the
    // straight fills above leave off because their drawn size follows fillAmount.
    DrawUIQuad(ctx, m, tex, r.xMin(), r.yMin(), r.xMax(), r.yMax(), u0, vBottom, u1, vTop, c, c,
               true);
}

}  // namespace pellix::engine
