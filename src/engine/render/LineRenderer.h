#pragma once
// A polyline with a width in world units (seen from above), coloured from start to end along its
// length, optionally textured along its length (u from 0 at the start to 1 at the end).
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Renderable.h"

namespace pellix::engine {

class LineRenderer : public Component, public Renderable {
public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // Positions are world points; otherwise they are in the object's frame.
    bool useWorldSpace = true;
    bool loop = false;
    MaterialPtr material;  // optional texture and tint

    void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
    int positionCount() const { return int(positions.size()); }

    float SortDepth() const override;
    void Draw(RenderContext& ctx) override;
    const Component* RenderComponent() const override { return this; }
};

}  // namespace pellix::engine
