/*
 * Turns a polyline into a ribbon of triangles in pixel space. Points are projected first, then
 * their running pixel length is summed, and each point's share of that length sets its colour,
 * width and texture u. Every point yields a pair of vertices, one on either side, and each after
 * the first adds the quad back to the previous pair. The context's vertex and index buffers are
 * overwritten on the way.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

float LineRenderer::SortDepth() const {
    if (positions.empty()) return Renderable::SortDepth();
    float y = positions[0].y;
    for (const Vector3& p : positions)
        y = std::max(y, p.y);
    return useWorldSpace ? y : transform()->TransformPoint({0, y, 0}).y;
}

void LineRenderer::Draw(RenderContext& ctx) {
    if (!ctx.renderer || !ctx.camera || positions.size() < 2) return;
    const size_t n = positions.size();
    const float unitsPerPixel = ctx.camera->WorldUnitsPerPixel();
    if (unitsPerPixel <= 0) return;
    thread_local std::vector<Vector2> px;
    thread_local std::vector<float> along;
    px.resize(n + (loop ? 1 : 0));
    for (size_t i = 0; i < n; ++i) {
        const Vector3 w = useWorldSpace ? positions[i] : transform()->TransformPoint(positions[i]);
        px[i] = ctx.ToPixel(w);
    }
    // Repeating the first point lets the closing segment be built like the others.
    if (loop) px[n] = px[0];
    const size_t m = px.size();
    along.resize(m);
    along[0] = 0;
    for (size_t i = 1; i < m; ++i)
        along[i] = along[i - 1] + (px[i] - px[i - 1]).magnitude();
    // If all points land on one pixel the length is 0; dividing by 1 then gives f = 0, not NaN.
    const float total = along[m - 1] > 0 ? along[m - 1] : 1;
    Color tint = material ? material->color : Color::white();
    if (material && material->lit) tint = tint * ctx.ambient;
    const Texture* tex = material ? material->mainTexture.get() : nullptr;

    auto& verts = ctx.vertices;
    auto& idx = ctx.indices;
    verts.clear();
    idx.clear();
    for (size_t i = 0; i < m; ++i) {
        Vector2 dir;
        if (i == 0) {
            // In a loop px[m - 1] repeats px[0], so the point before the start is px[m - 2].
            dir = loop ? (px[1] - px[m - 2]) : (px[1] - px[0]);
        } else if (i == m - 1) {
            dir = loop ? (px[1] - px[m - 2]) : (px[i] - px[i - 1]);
        } else {
            dir = (px[i] - px[i - 1]).normalized() + (px[i + 1] - px[i]).normalized();
        }
        dir = dir.normalized();
        // An exact reversal cancels to zero; a fallback direction keeps the normal at unit length.
        if (dir == Vector2::zero()) dir = {1, 0};
        Vector2 normal{-dir.y, dir.x};
        // Mitre: keep the strip's width across a bend, limited at sharp corners.
        float miter = 1;
        if (i > 0 && i < m - 1) {
            const Vector2 seg = (px[i + 1] - px[i]).normalized();
            const float c = std::fabs(Vector2::Dot(normal, Vector2{-seg.y, seg.x}));
            // At a 90° bend c = cos 45° ≈ 0.71, so the edge moves out by 1.41; the 0.5 floor caps
            // that at 2.
            miter = 1.0f / std::max(c, 0.5f);
        }
        const float f = along[i] / total;
        const float half =
            0.5f * (startWidth + (endWidth - startWidth) * f) / unitsPerPixel * miter;
        Color c = Color::LerpUnclamped(startColor, endColor, f) * tint;
        const Vector2 a = px[i] + normal * half, b = px[i] - normal * half;
        verts.push_back({a.x, a.y, c.r, c.g, c.b, c.a, f, 0});
        verts.push_back({b.x, b.y, c.r, c.g, c.b, c.a, f, 1});
        if (i > 0) {
            const int k = int(2 * i);
            idx.insert(idx.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
        }
    }
    ctx.renderer->DrawTriangles(tex, verts.data(), int(verts.size()), idx.data(), int(idx.size()),
                                material ? material->blend : BlendMode::Alpha);
}

}  // namespace pellix::engine
