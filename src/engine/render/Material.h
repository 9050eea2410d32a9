#pragma once
// What a mesh sub-mesh or a line is drawn with: a texture (optional), a colour multiplied over
// it, and whether the scene's ambient colour applies.
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace pellix::engine {

struct Material {
    TexturePtr mainTexture;  // none: flat colour
    Color color = Color::white();
    // Texture coordinates are uv × textureScale + textureOffset; the texture repeats.
    Vector2 textureScale{1, 1};
    Vector2 textureOffset{0, 0};
    bool lit = true;  // multiply by RenderSettings::ambientLight
    // With normals on the mesh: shade by the directional light (see RenderSettings).
    bool shaded = true;
    bool cullBack = true;  // skip triangles facing away from the camera
    BlendMode blend = BlendMode::Alpha;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace pellix::engine
