/*
 * Maintains a mesh's index lists, bounds and change counter beside its public vertex arrays. Those
 * arrays are written directly, so the box is only right after RecalculateBounds runs on the final
 * vertices. Indices are stored unchecked; IsValid compares them with the vertices later.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace pellix::engine {

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(size_t(std::max(count, 0)));
    ++version_;
}

void Mesh::SetTriangles(std::span<const int> indices, int subMesh) {
    SetTriangles(std::vector<int>(indices.begin(), indices.end()), subMesh);
}

void Mesh::SetTriangles(std::vector<int>&& indices, int subMesh) {
    if (subMesh < 0) return;
    // Setting sub-mesh 2 on an empty mesh also creates 0 and 1, both without triangles.
    if (subMesh >= SubMeshCount()) subMeshes_.resize(size_t(subMesh) + 1);
    subMeshes_[size_t(subMesh)] = std::move(indices);
    ++version_;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    // Static, so the reference returned for an unknown sub-mesh outlives the call.
    static const std::vector<int> empty;
    if (subMesh < 0 || subMesh >= SubMeshCount()) return empty;
    return subMeshes_[size_t(subMesh)];
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
    } else {
        // Starting from a real vertex keeps the origin out of the box when the mesh lies away from
        // it.
        Vector3 lo = vertices[0], hi = vertices[0];
        for (const Vector3& v : vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        bounds_ = {lo, hi};
    }
    ++version_;
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    subMeshes_.clear();
    bounds_ = {};
    ++version_;
}

bool Mesh::IsValid() const {
    if (!normals.empty() && normals.size() != vertices.size()) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    const int n = int(vertices.size());
    for (const auto& sub : subMeshes_) {
        if (sub.size() % 3 != 0) return false;
        for (int i : sub)
            if (i < 0 || i >= n) return false;
    }
    return true;
}

}  // namespace pellix::engine
