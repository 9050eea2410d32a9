#pragma once
// A track's path object: the editable Bezier path and its vertex path, rebuilt on demand after
// the Bezier path changed.
#include <utility>

#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"

namespace pellix::engine {

class PathCreator {
public:
    explicit PathCreator(PathSpace space = PathSpace::XZ, VertexPathSettings settings = {})
        : bezier(space), vertexSettings(settings) {}
    explicit PathCreator(BezierPath path, VertexPathSettings settings = {})
        : bezier(std::move(path)), vertexSettings(settings) {}

    BezierPath& GetBezierPath() { return bezier; }
    const BezierPath& GetBezierPath() const { return bezier; }

    // The sampled path of the current Bezier path. Rebuilding (and so allocating) happens only on
    // the first call after a change; the reference stays valid until the next rebuild.
    const VertexPath& GetVertexPath();

    const VertexPathSettings& Settings() const { return vertexSettings; }
    void SetSettings(VertexPathSettings settings);

private:
    BezierPath bezier;
    VertexPathSettings vertexSettings;
    VertexPath vertexPath;
    bool built = false;
};

}  // namespace pellix::engine
