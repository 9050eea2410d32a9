#pragma once
// Draws a Mesh through the object's Transform, projected by the top-down camera: sub-mesh i
// with materials[i] (the last material serves any sub-mesh beyond the list). Triangles facing
// away from the camera are skipped unless the material says otherwise, so a closed strip such
// as the road shows its top face.
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderable.h"

namespace pellix::engine {

class MeshRenderer : public Component, public Renderable {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    MeshPtr mesh;
    std::vector<MaterialPtr> materials;

    // First material (created on demand), for the usual one-material case.
    MaterialPtr material();
    void SetMaterial(MaterialPtr m);

    float SortDepth() const override;
    void Draw(RenderContext& ctx) override;
    const Component* RenderComponent() const override { return this; }
};

}  // namespace pellix::engine
