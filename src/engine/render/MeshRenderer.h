#pragma once
// Draws a Mesh through the object's Transform, projected by the top-down camera: sub-mesh i
// with materials[i] (the last material serves any sub-mesh beyond the list). Triangles facing
// away from the camera are skipped unless the material says otherwise, so a closed strip such
// as the road shows its top face.
//
// Front faces are the ones wound clockwise as the camera sees them (the road's top triangles
// 8i, 8i + 8, 8i + 1 seen from above). For a sphere built ring by ring from its top pole, with
// vertex (ring r, step s) at (sin φ cos θ, cos φ, sin φ sin θ), a = r·(steps + 1) + s and
// b = a + steps + 1, the outside faces are (a, a + 1, b) and (a + 1, b + 1, b); the order
// (a, b, a + 1) faces inwards and shows the dark inside of the lower half.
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
