#pragma once
// Pictures the board draws that are shapes rather than illustrations: the rolling skins of the
// balls, the shooter's bow and base, the platform pad, the slider bar, the clock, particle dots.
// They are painted once per level into textures with anti-aliased signed-distance shapes, in the
// palette of assets/README.md.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace pellix::boardview {

// An RGBA canvas painted with soft-edged shapes (coordinates in pixels, y down).
class Painter {
public:
    Painter(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }
    // Composites `c` over the pixel with coverage `a` (0-1).
    void Blend(int x, int y, engine::Color c, float a);
    void Fill(engine::Color c);
    void Circle(float cx, float cy, float r, engine::Color c, float soft = 1.0f);
    void Ring(float cx, float cy, float r, float thickness, engine::Color c);
    // A capsule from (x0, y0) to (x1, y1) of radius r.
    void Capsule(float x0, float y0, float x1, float y1, float r, engine::Color c);
    void RoundRect(float x, float y, float w, float h, float r, engine::Color c);
    // An arc of a ring between two angles (degrees, 0 = +x, counter-clockwise on screen).
    void Arc(float cx, float cy, float r, float thickness, float a0, float a1, engine::Color c);
    // A radial glow: colour at the centre fading to transparent at r.
    void Glow(float cx, float cy, float r, engine::Color c);
    engine::TexturePtr ToTexture() const;
    engine::SpritePtr ToSprite(float pixelsPerUnit) const;

private:
    int w_, h_;
    std::vector<float> px_;  // premultiplied RGBA floats
};

// The light / mid / dark tones of ball colour `index` (0 red … 5 orange).
struct BallTones {
    engine::Color light, mid, dark;
};
BallTones BallPalette(int index);

// Equirectangular skin of a ball sphere (u around, v from pole to pole): the mid tone with
// two light spots on the equator, which is what shows the roll.
engine::TexturePtr BallSkin(const BallTones& tones);
// Skins of the special shots and covers.
engine::TexturePtr StripedSkin(const std::vector<engine::Color>& stripes);  // rainbow
engine::TexturePtr FireSkin();
engine::TexturePtr ElectricSkin(engine::Color core);
engine::TexturePtr PearlSkin();
engine::TexturePtr QuestionSkin();

// A ball base for the special kinds (64-pixel frame, ball radius 28 like the packaged bases):
// wedges of the given colours under a soft radial shading.
engine::SpritePtr WedgeBallBase(const std::vector<engine::Color>& wedges, float pixelsPerUnit);

// Sprites (pixels per unit chosen so that the sizes below are world units at scale 1).
engine::SpritePtr ShooterBaseSprite();  // 1.1 units: the stone the bow stands on
engine::SpritePtr BowSprite();          // 1.1 units: the bow, string across, arrow slot up
engine::SpritePtr PlatformPadSprite();  // 1.0 units: the pad of a fixed platform
engine::SpritePtr SliderBarSprite();    // 4 × 0.5 units: the rail of the slider
engine::SpritePtr DotSprite();          // soft round particle
engine::SpritePtr SparkSprite();        // four-pointed star particle
engine::SpritePtr BadgeSprite();        // the red count badge of a bonus button
engine::SpritePtr ClockSprite();        // the timer's clock face, 128 px
engine::SpritePtr NeedleSprite();       // the clock's needle, pointing up from the centre

}  // namespace pellix::boardview
