#pragma once
// A picture for the world or the UI: a rectangle of a texture, its pivot, how many of its pixels
// make one world unit, and (for panels and buttons) the 9-slice border that stays unstretched.
#include <memory>

#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"

namespace pellix::engine {

// Border widths in texture pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct Sprite {
    TexturePtr texture;
    // Source rectangle in texture pixels, (0, 0) top-left of the texture.
    float x = 0, y = 0, width = 0, height = 0;
    // Normalised pivot, (0, 0) bottom-left, (1, 1) top-right of the rectangle.
    Vector2 pivot{0.5f, 0.5f};
    // 100 at density 1: a 100-pixel picture is one world unit (and 100 canvas units in the UI's
    // native size). A "@2x" picture has 200.
    float pixelsPerUnit = 100;
    SpriteBorder border;

    // Picture size in units (world units, or canvas units for a UI image's native size).
    Vector2 size() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }

    // The whole texture, centre pivot.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, float pixelsPerUnit = 100);
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace pellix::engine
