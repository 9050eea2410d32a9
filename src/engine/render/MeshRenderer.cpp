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
            const Vector2 p[3] = {a, b, d};
            const int id3[3] = {ia, ib, ic};
            for (int k = 0; k < 3; ++k) {
                Color vc = c;
                if (hasNormals && mat->shaded) {
                    const float s = shade[size_t(id3[k])], h = highlight[size_t(id3[k])];
                    const Color& L = RenderSettings::lightColor;
                    vc = Color(c.r * s * L.r + h, c.g * s * L.g + h, c.b * s * L.b + h, c.a);
                }
                out.push_back({p[k].x, p[k].y, vc.r, vc.g, vc.b, vc.a, u[k], v[k]});
            }
        }
        if (!out.empty()) {
            ctx.renderer->DrawTriangles(tex, out.data(), int(out.size()), nullptr, 0, mat->blend);
        }
    }
}

}  // namespace pellix::engine
