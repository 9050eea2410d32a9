/*
 * Turns a sampled track into a ribbon mesh and keeps it on one scene object. BuildPath creates
 * that object on first use and then, like later edits, goes through UpdateMesh, which refills the
 * shared mesh in place through BuildMesh. ClearMesh drops both object and mesh, so updates do
 * nothing until BuildPath runs again.
 */
#include "editor/core/MeshCreator.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace PellixEditor {

using pellix::engine::Vector2;
using pellix::engine::Vector3;

bool MeshCreator::BuildMesh(const pellix::engine::VertexPath& path, pellix::engine::Mesh& mesh) {
    mesh.Clear();
    const int n = path.NumPoints();
    // Every index below is taken modulo 8N; with fewer than two samples there is no edge to
    // make a strip from, and N = 0 would divide by zero.
    if (n < 2) return false;
    const int V = 8 * n;
    mesh.vertices.resize(static_cast<size_t>(V));
    mesh.normals.resize(static_cast<size_t>(V));
    mesh.uv.resize(static_cast<size_t>(V));
    std::vector<int> top(static_cast<size_t>(6 * (n - 1)));
    std::vector<int> under(static_cast<size_t>(6 * (n - 1)));
    std::vector<int> sides(static_cast<size_t>(12 * (n - 1)));
    // Offsets from a segment's first vertex; 8 and up belong to the next sample. The underside
    // reads m backwards, shifted by 2, giving 11, 10, 3, 3, 10, 2, so its winding is reversed and
    // it faces down.
    static constexpr int m[6] = {0, 8, 1, 1, 8, 9};
    static constexpr int s[12] = {4, 6, 14, 12, 4, 14, 5, 15, 7, 13, 15, 5};
    const Vector3 up = path.Up();
    const auto times = path.Times();
    for (int k = 0; k < n; ++k) {
        // With up (0,1,0) and tangent (0,0,1) this is (1,0,0), so a lies at x -0.2 and b at +0.2
        // from the sample.
        const Vector3 right = Vector3::Cross(up, path.GetTangent(k));
        const Vector3 p = path.GetPoint(k);
        const Vector3 a = p - right * kPreviewHalfWidth;
        const Vector3 b = p + right * kPreviewHalfWidth;
        // The four corners appear twice because the flat faces and the side walls need different
        // normals at the same position.
        const Vector3 verts[8] = {a, b, a - up * kPreviewThickness, b - up * kPreviewThickness,
                                  a, b, a - up * kPreviewThickness, b - up * kPreviewThickness};
        const Vector3 normals[8] = {up, up, -up, -up, -right, right, -right, right};
        const int v = 8 * k;
        for (int j = 0; j < 8; ++j) {
            mesh.vertices[static_cast<size_t>(v + j)] = verts[j];
            mesh.normals[static_cast<size_t>(v + j)] = normals[j];
        }
        const float t = k < static_cast<int>(times.size()) ? times[static_cast<size_t>(k)] : 0.0f;
        mesh.uv[static_cast<size_t>(v)] = Vector2(0.0f, t);
        mesh.uv[static_cast<size_t>(v + 1)] = Vector2(1.0f, t);
        // The last sample closes the segment before it and starts none; the index arrays hold only
        // n - 1 segments.
        if (k == n - 1) continue;
        for (int j = 0; j < 6; ++j) {
            top[static_cast<size_t>(6 * k + j)] = (m[j] + v) % V;
            under[static_cast<size_t>(6 * k + j)] = (m[5 - j] + v + 2) % V;
        }
        for (int j = 0; j < 12; ++j)
            sides[static_cast<size_t>(12 * k + j)] = (s[j] + v) % V;
    }
    mesh.SetSubMeshCount(3);
    mesh.SetTriangles(std::move(top), 0);
    mesh.SetTriangles(std::move(under), 1);
    mesh.SetTriangles(std::move(sides), 2);
    mesh.RecalculateBounds();
    return true;
}

void MeshCreator::BuildPath(const pellix::engine::VertexPath& path,
                            pellix::engine::Transform* container,
                            const pellix::engine::MaterialPtr& topMaterial,
                            const pellix::engine::MaterialPtr& sideMaterial) {
    if (meshHolder == nullptr) {
        meshHolder = pellix::engine::GameObject::Create("PathMesh", container);
        auto* renderer = meshHolder->AddComponent<pellix::engine::MeshRenderer>();
        mesh = std::make_shared<pellix::engine::Mesh>();
        renderer->mesh = mesh;
        // One material per sub-mesh, in the order BuildMesh fills them: top, underside, sides.
        // Container and materials count only on creation; later calls ignore them.
        renderer->materials = {topMaterial, topMaterial, sideMaterial};
    }
    auto* t = meshHolder->transform();
    t->SetPositionAndRotation(Vector3::zero(), pellix::engine::Quaternion::identity());
    t->SetLocalScale(Vector3::one());
    UpdateMesh(path);
}

void MeshCreator::UpdateMesh(const pellix::engine::VertexPath& path) {
    if (mesh) BuildMesh(path, *mesh);
}

void MeshCreator::ClearMesh() {
    if (meshHolder != nullptr) pellix::engine::Destroy(meshHolder);
    meshHolder = nullptr;
    mesh.reset();
}

}  // namespace PellixEditor
