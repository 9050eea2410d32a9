#pragma once
// Base of drawn UI elements (Image, Text). Lives on an object whose Transform is a RectTransform.
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace pellix::engine {

class Graphic : public Component {
public:
    Color color = Color::white();
    // Whether touches hit it (and so do not reach the board).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Draws with `toCanvas` mapping the element's frame to the canvas; `alpha` is the product of
    // the CanvasGroups above it; `tint` multiplies the colour (buttons' pressed state).
    virtual void Draw(UIDrawContext& ctx, const Affine2D& toCanvas, float alpha) = 0;
    // Whether an element-frame point hits it (default: inside the rectangle).
    virtual bool Raycast(Vector2 localPoint) const;

    // Multiplied into the colour when drawn (set by Button while pressed).
    Color stateTint = Color::white();
};

// Draws a textured quad (or a flat one without texture) in the element's frame. `resample`
// lets the software renderer cache a filtered copy at the drawn size (pictures whose size
// rarely changes: icons, panels), instead of scaling every frame.
void DrawUIQuad(UIDrawContext& ctx, const Affine2D& m, const Texture* texture, float x0, float y0,
                float x1, float y1, float u0, float v0, float u1, float v1, Color top, Color bottom,
                bool resample = false);

}  // namespace pellix::engine
