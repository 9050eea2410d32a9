#pragma once
// A picture in the UI: simple (stretched to the rectangle), sliced (9-slice by the sprite's
// border, for panels and buttons) or filled (a progress bar or a radial timer, by fillAmount).
// Without a sprite it is a flat rectangle of its colour (backdrops).
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace pellix::engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left (where the fill starts).
    enum FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };
    enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

    SpritePtr sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;  // 0-1
    bool fillClockwise = true;
    bool preserveAspect = false;
    // 9-slice borders are drawn at this multiple of their picture size.
    float pixelsPerUnitMultiplier = 1;

    // Sizes the rectangle to the picture (100 pixels of a density-1 picture = 100 units).
    void SetNativeSize();

    void Draw(UIDrawContext& ctx, const Affine2D& toCanvas, float alpha) override;
};

}  // namespace pellix::engine
