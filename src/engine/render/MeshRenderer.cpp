#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Matrix4x4.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

namespace {

// Keeps the part of a convex polygon where coordinate `axis` (0 u, 1 v) is >= t (keepAbove) or
// <= t, interpolating every vertex attribute on the cut.
int ClipPolygon(const Vertex2D* in, int n, Vertex2D* out, int axis, float t, bool keepAbove) {
    auto coord = [axis](const Vertex2D& v) { return axis == 0 ? v.u : v.v; };
    auto inside = [&](const Vertex2D& v) { return keepAbove ? coord(v) >= t : coord(v) <= t; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vertex2D& a = in[i];
        const Vertex2D& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            const float f = (t - coord(a)) / (coord(b) - coord(a));
            auto lerp = [f](float x, float y) { return x + (y - x) * f; };
            out[m++] = {lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.r, b.r), lerp(a.g, b.g),
                        lerp(a.b, b.b), lerp(a.a, b.a), lerp(a.u, b.u), lerp(a.v, b.v)};
        }
    }
    return m;
}

// A textured triangle with repeating coordinates, as pieces that each lie inside one tile, moved
// into [0, 1] (SDL refuses coordinates outside it). Most triangles are one piece.
void EmitTiled(std::vector<Vertex2D>& out, const Vertex2D tri[3]) {
    const float u0 = std::min({tri[0].u, tri[1].u, tri[2].u});
    const float u1 = std::max({tri[0].u, tri[1].u, tri[2].u});
    const float v0 = std::min({tri[0].v, tri[1].v, tri[2].v});
    const float v1 = std::max({tri[0].v, tri[1].v, tri[2].v});
    const int ku0 = int(std::floor(u0)), kv0 = int(std::floor(v0));
    // A coordinate sitting exactly on a seam belongs to the tile below it.
    const int ku1 = std::max(ku0, int(std::ceil(u1)) - 1);
    const int kv1 = std::max(kv0, int(std::ceil(v1)) - 1);
    // A triangle stretched over many tiles is drawn clamped rather than cut into pieces.
    if ((ku1 - ku0 + 1) * (kv1 - kv0 + 1) > 16) {
        for (int k = 0; k < 3; ++k) {
            Vertex2D v = tri[k];
            v.u = std::clamp(v.u - float(ku0), 0.0f, 1.0f);
            v.v = std::clamp(v.v - float(kv0), 0.0f, 1.0f);
            out.push_back(v);
        }
        return;
    }
    for (int ku = ku0; ku <= ku1; ++ku) {
        Vertex2D a[8], b[8];
        int n = 3;
        std::copy(tri, tri + 3, a);
        if (ku1 > ku0) {
            n = ClipPolygon(a, n, b, 0, float(ku), true);
            n = ClipPolygon(b, n, a, 0, float(ku + 1), false);
        }
        for (int kv = kv0; kv <= kv1 && n >= 3; ++kv) {
            Vertex2D c[8], d[8];
            int m = n;
            std::copy(a, a + n, c);
            if (kv1 > kv0) {
                m = ClipPolygon(c, m, d, 1, float(kv), true);
                m = ClipPolygon(d, m, c, 1, float(kv + 1), false);
            }
            for (int k = 0; k < m; ++k) {
                c[k].u = std::clamp(c[k].u - float(ku), 0.0f, 1.0f);
                c[k].v = std::clamp(c[k].v - float(kv), 0.0f, 1.0f);
            }
            for (int k = 1; k + 1 < m; ++k) {
                out.push_back(c[0]);
                out.push_back(c[k]);
                out.push_back(c[k + 1]);
            }
        }
    }
}

}  // namespace

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

MaterialPtr MeshRenderer::material() {
    if (materials.empty()) materials.push_back(std::make_shared<Material>());
    return materials[0];
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
    if (materials.empty()) {
        materials.push_back(std::move(m));
    } else {
        materials[0] = std::move(m);
    }
}

float MeshRenderer::SortDepth() const {
    if (!mesh || mesh->vertices.empty()) return Renderable::SortDepth();
    // The top of the mesh decides (a road lying at y = -1 with its top face at -0.9).
    return transform()->TransformPoint(mesh->bounds().max).y;
}

void MeshRenderer::Draw(RenderContext& ctx) {
    if (!ctx.renderer || !mesh || materials.empty() || !mesh->IsValid()) return;
    const Matrix4x4 m = transform()->localToWorldMatrix();
    const auto& verts = mesh->vertices;
    const bool hasUv = mesh->uv.size() == verts.size();
    // Project once; every sub-mesh indexes the same points.
    thread_local std::vector<Vector2> projected;
    projected.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        projected[i] = ctx.ToPixel(m.MultiplyPoint3x4(verts[i]));
    // Light per vertex (Gouraud), relative to a face looking straight up: such a face (the road,
    // a ball's top) shows its material colour exactly; faces turned away from the light darken
    // towards the floor and faces turned towards it get a small highlight.
    const bool hasNormals = mesh->normals.size() == verts.size();
    thread_local std::vector<float> shade, highlight;
    if (hasNormals) {
        const Quaternion rot = transform()->rotation();
        const Vector3 toLight = -RenderSettings::lightDirection;
        const Vector3 half = (toLight + Vector3::up()).normalized();
        const float upDiffuse = std::max(0.05f, toLight.y);
        const float upSpec = std::pow(std::max(0.0f, half.y), 40.0f);
        shade.resize(verts.size());
        highlight.resize(verts.size());
        const float floor = RenderSettings::shadowFloor;
        for (size_t i = 0; i < verts.size(); ++i) {
            const Vector3 n = (rot * mesh->normals[i]).normalized();
            const float d = std::max(0.0f, Vector3::Dot(n, toLight)) / upDiffuse;
            shade[i] = std::min(1.15f, floor + (1 - floor) * d);
            const float h = std::pow(std::max(0.0f, Vector3::Dot(n, half)), 40.0f);
            highlight[i] =
                RenderSettings::specular * std::max(0.0f, h - upSpec) / (1 - upSpec + 1e-6f);
        }
    }

    for (int sub = 0; sub < mesh->SubMeshCount(); ++sub) {
        const auto& tris = mesh->GetTriangles(sub);
        if (tris.empty()) continue;
        const Material* mat =
            materials[size_t(std::min<int>(sub, int(materials.size()) - 1))].get();
        if (!mat) continue;
        Color c = mat->color;
        if (mat->lit) c = c * ctx.ambient;
        if (c.a <= 0) continue;
        const Texture* tex = mat->mainTexture.get();
        auto& out = ctx.vertices;
        out.clear();
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const int ia = tris[t], ib = tris[t + 1], ic = tris[t + 2];
            const Vector2 a = projected[size_t(ia)], b = projected[size_t(ib)],
                          d = projected[size_t(ic)];
            const float area2 = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            // Clockwise as the camera sees it is the front (pixel y runs down, so positive).
            if (mat->cullBack ? area2 <= 0 : area2 == 0) continue;
            float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            if (tex && hasUv) {
                const int id[3] = {ia, ib, ic};
                for (int k = 0; k < 3; ++k) {
                    const Vector2 uv = mesh->uv[size_t(id[k])];
                    u[k] = uv.x * mat->textureScale.x + mat->textureOffset.x;
                    // Texture rows run down; texture coordinates count up from the bottom.
                    v[k] = 1.0f - (uv.y * mat->textureScale.y + mat->textureOffset.y);
                }
            }
            const Vector2 p[3] = {a, b, d};
            Vertex2D tri[3];
            const int id3[3] = {ia, ib, ic};
            for (int k = 0; k < 3; ++k) {
                Color vc = c;
                if (hasNormals && mat->shaded) {
                    const float s = shade[size_t(id3[k])], h = highlight[size_t(id3[k])];
                    const Color& L = RenderSettings::lightColor;
                    vc = Color(c.r * s * L.r + h, c.g * s * L.g + h, c.b * s * L.b + h, c.a);
                }
                tri[k] = {p[k].x, p[k].y, vc.r, vc.g, vc.b, vc.a, u[k], v[k]};
            }
            if (tex && hasUv) {
                EmitTiled(out, tri);
            } else {
                out.insert(out.end(), tri, tri + 3);
            }
        }
        if (!out.empty()) {
            ctx.renderer->DrawTriangles(tex, out.data(), int(out.size()), nullptr, 0, mat->blend);
        }
    }
}

}  // namespace pellix::engine
