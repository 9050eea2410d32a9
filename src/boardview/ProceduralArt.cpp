/*
 * Paints the board's simple pictures in code, pixel by pixel. Sprites are drawn on a Painter: each
 * shape measures a pixel's distance to its edge, Coverage turns that into opacity, and Blend lays
 * the colour over what is there, so the order of calls is the stacking order. ToTexture then
 * converts the float canvas to bytes. Ball skins skip the canvas; Skin asks a colour function for
 * each texel and writes opaque bytes directly. Pixels are sampled at their centres, hence the 0.5
 * added to coordinates throughout.
 */
#include "boardview/ProceduralArt.h"

#include <algorithm>
#include <cmath>

namespace pellix::boardview {

using engine::Color;

namespace {

constexpr float kPi = 3.14159265f;

// The edge itself gets half coverage and the ramp is centred on it: with soft = 1, a distance of
// -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0. The lower bound on soft avoids a division by zero.
float Coverage(float distance, float soft) {
    // distance < 0 inside; a soft edge of `soft` pixels.
    return std::clamp(0.5f - distance / std::max(soft, 0.001f), 0.0f, 1.0f);
}

// Takes 0xRRGGBB and returns it opaque: 0xff8f2b becomes 1.0, 0.56, 0.17.
Color Hex(uint32_t rgb) {
    return Color(static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                 static_cast<float>(rgb & 0xff) / 255.0f, 1.0f);
}

Color Mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t);
}

}  // namespace

// The canvas starts fully transparent. Widening to size_t before multiplying keeps the size from
// overflowing int.
Painter::Painter(int width, int height)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4, 0.0f) {}

// Pixels off the canvas are ignored, so shapes may hang over the edge.
void Painter::Blend(int x, int y, Color c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    a *= c.a;
    if (a <= 0.0f) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    // Source-over on premultiplied values: white at half coverage turns an empty pixel into 0.5 in
    // all four channels, and a second pass raises them to 0.75.
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

// Blends instead of overwriting, so a translucent colour lets earlier paint show through.
void Painter::Fill(Color c) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            Blend(x, y, c, 1.0f);
}

void Painter::Circle(float cx, float cy, float r, Color c, float soft) {
    // Only the box round the circle is visited, with a margin for the soft edge and for the
    // rounding of the casts; x1 and y1 are exclusive.
    const int x0 = std::max(0, static_cast<int>(cx - r - 2)), x1 = std::min(w_, int(cx + r + 3));
    const int y0 = std::max(0, static_cast<int>(cy - r - 2)), y1 = std::min(h_, int(cy + r + 3));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
            Blend(x, y, c, Coverage(d, soft));
        }
    }
}

void Painter::Ring(float cx, float cy, float r, float thickness, Color c) {
    Arc(cx, cy, r, thickness, 0.0f, 360.0f, c);
}

// The stroke is centred on r: r = 46 with thickness 11 covers radii 40.5 to 51.5. Its sides are
// smoothed, but the ends are cut hard at the two angles.
void Painter::Arc(float cx, float cy, float r, float thickness, float a0, float a1, Color c) {
    const float R = r + thickness;
    const int x0 = std::max(0, static_cast<int>(cx - R - 2)), x1 = std::min(w_, int(cx + R + 3));
    const int y0 = std::max(0, static_cast<int>(cy - R - 2)), y1 = std::min(h_, int(cy + R + 3));
    const bool full = a1 - a0 >= 360.0f;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (!full) {
                // Negating dy makes angles grow counter-clockwise although y points down. atan2
                // stops at 180 degrees, so smaller angles are lifted by a turn: for an arc from 25
                // to 155, a pixel straight below goes from -90 to 270 and is skipped, while one
                // straight above is 90 and is drawn.
                float a = std::atan2(-dy, dx) * 180.0f / kPi;
                if (a < a0) a += 360.0f;
                if (a < a0 || a > a1) continue;
            }
            const float d = std::fabs(std::hypot(dx, dy) - r) - thickness * 0.5f;
            Blend(x, y, c, Coverage(d, 1.0f));
        }
    }
}

void Painter::Capsule(float x0, float y0, float x1, float y1, float r, Color c) {
    const int bx0 = std::max(0, static_cast<int>(std::min(x0, x1) - r - 2));
    const int bx1 = std::min(w_, static_cast<int>(std::max(x0, x1) + r + 3));
    const int by0 = std::max(0, static_cast<int>(std::min(y0, y1) - r - 2));
    const int by1 = std::min(h_, static_cast<int>(std::max(y0, y1) + r + 3));
    const float vx = x1 - x0, vy = y1 - y0;
    // The floor avoids dividing by zero when both ends coincide; the shape is then a plain disc.
    const float len2 = std::max(vx * vx + vy * vy, 1e-6f);
    for (int y = by0; y < by1; ++y) {
        for (int x = bx0; x < bx1; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Projects the pixel onto the segment and clamps to its ends, which rounds the caps: a
            // pixel beyond the second end gets t = 1 and is measured from that end.
            const float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
            const float d = std::hypot(px - vx * t, py - vy * t) - r;
            Blend(x, y, c, Coverage(d, 1.0f));
        }
    }
}

void Painter::RoundRect(float x, float y, float w, float h, float r, Color c) {
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    // Half extents of the inner box left after taking off the corner radius. A bar 26 high with r
    // = 13 gives hy = 0, so its ends are full half circles.
    const float hx = w * 0.5f - r, hy = h * 0.5f - r;
    for (int py = std::max(0, int(y) - 1); py < std::min(h_, int(y + h) + 2); ++py) {
        for (int px = std::max(0, int(x) - 1); px < std::min(w_, int(x + w) + 2); ++px) {
            const float qx = std::fabs(px + 0.5f - cx) - hx, qy = std::fabs(py + 0.5f - cy) - hy;
            // Outside the inner box the first term is the distance to it, by Pythagoras at the
            // corners; inside, the second term supplies the negative depth. Subtracting r moves
            // the edge out to the rounded outline.
            const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                            std::min(std::max(qx, qy), 0.0f) - r;
            Blend(px, py, c, Coverage(d, 1.0f));
        }
    }
}

void Painter::Glow(float cx, float cy, float r, Color c) {
    for (int y = std::max(0, int(cy - r)); y < std::min(h_, int(cy + r) + 1); ++y) {
        for (int x = std::max(0, int(cx - r)); x < std::min(w_, int(cx + r) + 1); ++x) {
            const float t = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            // Squaring makes the light fall off quickly: halfway out only a quarter remains. Past
            // r nothing is drawn.
            if (t < 1.0f) Blend(x, y, c, (1 - t) * (1 - t));
        }
    }
}

// Undoes the premultiplication, since the bytes hold straight alpha. Empty pixels have nothing to
// divide by and stay black and transparent. Adding 0.5 rounds to the nearest byte.
engine::TexturePtr Painter::ToTexture() const {
    std::vector<uint8_t> rgba(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        for (int k = 0; k < 3; ++k) {
            const float v = a > 0.0f ? px_[i + k] / a : 0.0f;
            rgba[i + k] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        rgba[i + 3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return engine::Texture::FromPixels(w_, h_, rgba.data());
}

engine::SpritePtr Painter::ToSprite(float pixelsPerUnit) const {
    return engine::Sprite::Create(ToTexture(), pixelsPerUnit);
}

BallTones BallPalette(int index) {
    static const uint32_t kTones[6][3] = {
        {0xff9a8c, 0xef4b3f, 0xa31f22}, {0x9fd3ff, 0x2f8df0, 0x17479e},
        {0xb4f59a, 0x43c447, 0x1b7530}, {0xfff6b8, 0xffd53d, 0xc98a12},
        {0xdcb6ff, 0x9b54e3, 0x55228f}, {0xffd49a, 0xff8f2b, 0xbd4f0f},
    };
    // An index out of range takes the nearest row, so -1 gives the first palette and 9 the last.
    const auto& t = kTones[std::clamp(index, 0, 5)];
    return {Hex(t[0]), Hex(t[1]), Hex(t[2])};
}

namespace {

// Paints a sphere skin: f(longitude 0-1, latitude -1..1) -> colour, with a spot helper.
template <class F>
engine::TexturePtr Skin(int w, int h, F colourAt) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Both coordinates reach the function as 0 to 1, sampled at texel centres; the alpha
            // of the returned colour is ignored.
            const Color c = colourAt((x + 0.5f) / w, (y + 0.5f) / h);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
            p[3] = 255;
        }
    }
    return engine::Texture::FromPixels(w, h, rgba.data());
}

// Angular distance (radians) on the sphere between (u, v) and a point on the equator at u0.
float SpotDistance(float u, float v, float u0) {
    // The cosine makes longitude wrap by itself, so a spot may cross the texture seam. A quarter
    // turn along the equator gives about 1.57. The clamp guards acos against rounding just past 1.
    const float lon = (u - u0) * 2 * kPi, lat = (v - 0.5f) * kPi;
    return std::acos(std::clamp(std::cos(lat) * std::cos(lon), -1.0f, 1.0f));
}

}  // namespace

engine::TexturePtr BallSkin(const BallTones& tones) {
    return Skin(64, 32, [&](float u, float v) {
        // The spots lie half a turn apart, so one is on each side of the ball.
        const float d = std::min(SpotDistance(u, v, 0.25f), SpotDistance(u, v, 0.75f));
        // A light disc with a soft darker ring round it: reads as a symbol badge turning.
        if (d < 0.42f) return Mix(tones.light, tones.mid, std::clamp((d - 0.32f) * 10, 0.f, 1.f));
        // The darkening peaks at 35 percent at d = 0.48 and has almost faded at 0.42 and 0.55, so
        // the ring joins its neighbours without a visible step.
        if (d < 0.55f) return Mix(tones.mid, tones.dark, 0.35f * (1 - std::fabs(d - 0.48f) * 14));
        return tones.mid;
    });
}

// Needs at least one colour, as the count is the divisor.
engine::TexturePtr StripedSkin(const std::vector<Color>& stripes) {
    return Skin(64, 32, [&](float u, float v) {
        // The full set of stripes runs twice round the ball, so the pattern meets itself at the
        // seam; the v term slants it. With 6 colours, u = 0.5 and v = 0 give s = 6, which wraps to
        // the first colour.
        const float s = (u + v * 0.5f) * static_cast<float>(stripes.size()) * 2;
        const int i = static_cast<int>(std::floor(s)) % static_cast<int>(stripes.size());
        return stripes[static_cast<size_t>(i)];
    });
}

engine::TexturePtr FireSkin() {
    return Skin(64, 32, [](float u, float v) {
        // Five whole waves round the ball keep the seam closed, and the v term twists them. The
        // factor below halves the second colour's share towards the poles.
        const float w = 0.5f + 0.5f * std::sin(u * 2 * kPi * 5 + v * 9);
        return Mix(Hex(0xff5a1f), Hex(0xffd23d), w * (1 - std::fabs(v - 0.5f)));
    });
}

engine::TexturePtr ElectricSkin(Color core) {
    return Skin(64, 32, [core](float u, float v) {
        // A triangle wave with period 2, so six bolts fit round the ball, each covering a quarter
        // of its period. Measuring from the equator bends them into a V there.
        const float zig = std::fabs(std::fmod(u * 12 + std::fabs(v - 0.5f) * 6, 2.0f) - 1.0f);
        return zig < 0.25f ? Color(1, 1, 1, 1) : core;
    });
}

engine::TexturePtr PearlSkin() {
    return Skin(64, 32, [](float u, float v) {
        // Three whole waves round the ball close the seam. The product stays within -1 and 1, so w
        // stays between 0 and 1.
        const float w = 0.5f + 0.5f * std::sin(u * 2 * kPi * 3) * std::cos(v * kPi * 2);
        return Mix(Hex(0xf3ecff), Hex(0xd6f3ff), w);
    });
}

engine::TexturePtr QuestionSkin() {
    return Skin(64, 32, [](float u, float v) {
        const float d = std::min(SpotDistance(u, v, 0.25f), SpotDistance(u, v, 0.75f));
        return d < 0.4f ? Hex(0x9aa3b8) : Hex(0x5f6780);
    });
}

// Needs at least one wedge. The wedges are equal and run clockwise from the left.
engine::SpritePtr WedgeBallBase(const std::vector<Color>& wedges, float pixelsPerUnit) {
    Painter p(64, 64);
    const int n = static_cast<int>(wedges.size());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            const float r = std::hypot(dx, dy);
            const float cover = std::clamp(28.5f - r, 0.0f, 1.0f);
            if (cover <= 0) continue;
            float a = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
            // The last index is capped because an angle of exactly half a turn would give n. With
            // 4 wedges, a pixel just right of straight up has a = 0.26 and falls in wedge 1.
            const int i = std::min(n - 1, static_cast<int>(a * n));
            // Lighter towards the upper left, like the packaged bases.
            const float light = std::clamp(1.0f - std::hypot(dx + 9, dy + 10) / 40.0f, 0.0f, 1.0f);
            p.Blend(x, y, Mix(wedges[static_cast<size_t>(i)], Color(1, 1, 1, 1), light * 0.45f),
                    cover);
        }
    }
    return p.ToSprite(pixelsPerUnit);
}

engine::SpritePtr ShooterBaseSprite() {
    Painter p(128, 128);
    p.Circle(66, 70, 58, Color(0, 0, 0, 0.28f), 8);  // soft shadow
    p.Circle(64, 64, 54, Hex(0x6d5a4a));
    // Each smaller disc sits a little higher than the one below, which leaves a thicker dark rim
    // at the bottom and reads as a raised stone.
    p.Circle(64, 62, 50, Hex(0x9c8670));
    p.Circle(64, 60, 44, Hex(0xb9a38b));
    p.Ring(64, 62, 47, 3, Color(1, 1, 1, 0.25f));
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4;
        p.Circle(64 + std::cos(a) * 50, 62 + std::sin(a) * 50, 4, Hex(0x7d6856));
    }
    // Divides the canvas by the wanted size, so its 128 pixels span 1.1 units.
    return p.ToSprite(128 / 1.1f);
}

engine::SpritePtr BowSprite() {
    Painter p(128, 128);
    // The bow arcs across the front (top of the picture = the aim direction).
    p.Arc(64, 86, 46, 11, 25, 155, Hex(0x5b3416));
    // Narrower by 2 pixels on each side and shorter by 2 degrees at each end, so the darker arc
    // beneath shows as an outline.
    p.Arc(64, 86, 46, 7, 27, 153, Hex(0xa8652c));
    p.Arc(64, 86, 44, 2, 40, 140, Color(1, 0.85f, 0.6f, 0.7f));
    p.Capsule(23, 62, 105, 62, 1.6f, Hex(0xf4ead8));  // string
    p.Circle(23, 62, 6, Hex(0xffd53d));
    p.Circle(105, 62, 6, Hex(0xffd53d));
    p.Circle(23, 61, 3, Hex(0xfff6b8));
    p.Circle(105, 61, 3, Hex(0xfff6b8));
    return p.ToSprite(128 / 1.1f);
}

engine::SpritePtr PlatformPadSprite() {
    Painter p(128, 128);
    p.Circle(66, 70, 60, Color(0, 0, 0, 0.25f), 10);
    p.Circle(64, 64, 58, Hex(0x7a6552));
    p.Circle(64, 62, 54, Hex(0xcdb89c));
    p.Ring(64, 62, 42, 4, Hex(0xb09a7e));
    return p.ToSprite(128.0f);
}

engine::SpritePtr SliderBarSprite() {
    Painter p(256, 32);
    p.RoundRect(2, 4, 252, 26, 13, Color(0, 0, 0, 0.25f));
    p.RoundRect(2, 2, 252, 24, 12, Hex(0x6d4a2b));
    p.RoundRect(5, 4, 246, 17, 9, Hex(0xb07a45));
    p.RoundRect(10, 6, 236, 5, 2.5f, Color(1, 0.9f, 0.7f, 0.45f));
    // Nine dots from x = 20 to x = 236, equally far from both ends of the canvas.
    for (int i = 0; i < 9; ++i)
        p.Circle(20.0f + static_cast<float>(i) * 27, 13, 2.2f, Hex(0x5b3416));
    return p.ToSprite(64.0f);
}

engine::SpritePtr DotSprite() {
    Painter p(32, 32);
    p.Circle(16, 16, 13, Color(1, 1, 1, 0.55f), 5);
    // The solid core goes over a wider, fainter disc, so the dot fades out before the canvas edge.
    p.Circle(16, 16, 10, Color(1, 1, 1, 1), 3);
    return p.ToSprite(32.0f);
}

engine::SpritePtr SparkSprite() {
    Painter p(32, 32);
    p.Glow(16, 16, 14, Color(1, 1, 1, 0.8f));
    p.Capsule(16, 2, 16, 30, 1.5f, Color(1, 1, 1, 1));
    p.Capsule(2, 16, 30, 16, 1.5f, Color(1, 1, 1, 1));
    return p.ToSprite(32.0f);
}

engine::SpritePtr BadgeSprite() {
    Painter p(48, 48);
    p.Circle(24, 26, 21, Color(0, 0, 0, 0.25f), 3);
    p.Circle(24, 24, 21, Color(1, 1, 1, 1));
    // Leaves 3.5 pixels of the white disc showing as a rim.
    p.Circle(24, 24, 17.5f, Hex(0xef4b3f));
    p.Arc(24, 24, 13, 3, 40, 140, Color(1, 1, 1, 0.35f));
    return p.ToSprite(100.0f);
}

engine::SpritePtr ClockSprite() {
    Painter p(128, 128);
    p.Circle(64, 68, 58, Color(0, 0, 0, 0.25f), 6);
    p.Capsule(64, 8, 64, 14, 9, Hex(0xc98a12));  // crown
    p.Circle(64, 66, 54, Hex(0xc98a12));
    p.Circle(64, 66, 48, Hex(0xfffaf0));
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * kPi / 6;
        // Every third mark starts further in and is drawn thicker, which singles out the quarter
        // positions.
        const float r0 = i % 3 == 0 ? 34.0f : 38.0f;
        p.Capsule(64 + std::cos(a) * r0, 66 + std::sin(a) * r0, 64 + std::cos(a) * 43,
                  66 + std::sin(a) * 43, i % 3 == 0 ? 2.5f : 1.5f, Hex(0x55228f));
    }
    return p.ToSprite(100.0f);
}

engine::SpritePtr NeedleSprite() {
    Painter p(16, 128);
    // The hub is at the middle of the canvas, so turning the sprite about its centre swings the
    // needle round the hub.
    p.Capsule(8, 20, 8, 64, 3, Hex(0xef4b3f));
    p.Circle(8, 64, 6, Hex(0x55228f));
    return p.ToSprite(100.0f);
}

}  // namespace pellix::boardview
