#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Matrix4x4.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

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
                // Repeat: move each triangle by whole tiles so its coordinates start in [0, 1).
                const float su = std::floor(std::min({u[0], u[1], u[2]}));
                const float sv = std::floor(std::min({v[0], v[1], v[2]}));
                // SDL refuses coordinates outside [0, 1]; a triangle spanning a tile seam is
                // clamped at the seam (road strips are dense, so such triangles are thin).
                for (int k = 0; k < 3; ++k) {
                    u[k] = std::clamp(u[k] - su, 0.0f, 1.0f);
                    v[k] = std::clamp(v[k] - sv, 0.0f, 1.0f);
                }
            }
            out.push_back({a.x, a.y, c.r, c.g, c.b, c.a, u[0], v[0]});
            out.push_back({b.x, b.y, c.r, c.g, c.b, c.a, u[1], v[1]});
            out.push_back({d.x, d.y, c.r, c.g, c.b, c.a, u[2], v[2]});
        }
        if (!out.empty()) {
            ctx.renderer->DrawTriangles(tex, out.data(), int(out.size()), nullptr, 0, mat->blend);
        }
    }
}

}  // namespace pellix::engine
