/*
 * New settings only mark the cached samples stale; the next read resamples.
 */
#include "engine/path/PathCreator.h"

namespace pellix::engine {

const VertexPath& PathCreator::GetVertexPath() {
    if (!built || !vertexPath.IsBuiltFrom(bezier)) {
        vertexPath = VertexPath(bezier, vertexSettings);
        built = true;
    }
    return vertexPath;
}

void PathCreator::SetSettings(VertexPathSettings settings) {
    vertexSettings = settings;
    // IsBuiltFrom receives no settings, so it cannot notice this change.
    built = false;
}

}  // namespace pellix::engine
