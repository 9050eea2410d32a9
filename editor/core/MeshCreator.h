#pragma once
// The flat preview strip of a track under its handles: 0.4 wide and 0.1 thick, three sub-meshes
// (top, underside, sides) like the board's road, rebuilt whenever the track changes.
#include "engine/path/VertexPath.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace pellix::engine {
class GameObject;
class Transform;
}  // namespace pellix::engine

namespace PellixEditor {

inline constexpr float kPreviewHalfWidth = 0.2f;
inline constexpr float kPreviewThickness = 0.1f;

class MeshCreator {
public:
    // Fills `mesh` from a sampled track. A track needs two samples to make a strip: with fewer
    // the mesh is left empty and false comes back.
    static bool BuildMesh(const pellix::engine::VertexPath& path, pellix::engine::Mesh& mesh);

    // Makes the preview object under `container` when it does not exist yet (reset to the
    // origin, no rotation, scale 1), then builds its mesh.
    void BuildPath(const pellix::engine::VertexPath& path, pellix::engine::Transform* container,
                   const pellix::engine::MaterialPtr& top,
                   const pellix::engine::MaterialPtr& sides);
    void UpdateMesh(const pellix::engine::VertexPath& path);
    // Destroys the preview object.
    void ClearMesh();

    pellix::engine::GameObject* meshHolder = nullptr;
    pellix::engine::MeshPtr mesh;
};

}  // namespace PellixEditor
