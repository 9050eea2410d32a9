#pragma once
// A triangle mesh in world space: positions, normals, texture coordinates and any number of
// sub-meshes (index lists), each drawn with its own material by MeshRenderer.
//
//   auto mesh = std::make_shared<Mesh>();
//   mesh->vertices = {...};  mesh->uv = {...};  mesh->normals = {...};
//   mesh->SetSubMeshCount(3);
//   mesh->SetTriangles(topIndices, 0);
//   mesh->RecalculateBounds();
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace pellix::engine {

// Axis-aligned box, min/max corners.
struct MeshBounds {
    Vector3 min;
    Vector3 max;
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
};

class Mesh {
public:
    // Parallel arrays: normals and uv are either empty or as long as vertices.
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;

    int SubMeshCount() const { return int(subMeshes_.size()); }
    // Grows or shrinks the list of sub-meshes; new ones are empty.
    void SetSubMeshCount(int count);
    // Replaces sub-mesh `subMesh` (three indices per triangle); grows the sub-mesh list if needed.
    void SetTriangles(std::span<const int> indices, int subMesh);
    void SetTriangles(std::vector<int>&& indices, int subMesh);
    const std::vector<int>& GetTriangles(int subMesh) const;

    // Bounds of all vertices (zero box for an empty mesh).
    void RecalculateBounds();
    const MeshBounds& bounds() const { return bounds_; }

    // Empties every array and sub-mesh.
    void Clear();
    // False when an index points past the vertices or an array length disagrees; a mesh that is
    // not valid draws nothing rather than reading out of range.
    bool IsValid() const;

    // Bumped on every change through the methods above, so renderers can cache projections.
    uint32_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

private:
    std::vector<std::vector<int>> subMeshes_;
    MeshBounds bounds_;
    uint32_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace pellix::engine
