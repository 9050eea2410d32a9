/*
 * Lays out a label, turns its runs into textures and draws them as quads. Draw works out the
 * raster density, EnsureLayout renews the cached layout if an input differs from the stored key,
 * and a run gets its texture when first drawn. Label colour, tint and gradient are applied to the
 * quads alone, so animating them costs no new layout. Link lookup and height measuring share that
 * cache; width measuring makes a layout of its own.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/scene/GameObject.h"

namespace pellix::engine {

Text::Text() {
    raycastTarget = false;
}
Text::~Text() = default;

Text::Key Text::CurrentKey(float ppu) const {
    Key k;
    k.text = text;
    k.font = font;
    k.fontSize = fontSize;
    k.ppu = ppu;
    const RectTransform* rt = rectTransform();
    if (rt) {
        const UIRect r = rt->rect();
        k.width = r.width;
        k.height = r.height;
    }
    k.lineSpacing = lineSpacing;
    k.alignment = alignment;
    k.rich = richText;
    k.wrap = wordWrap;
    return k;
}

void Text::EnsureLayout(float ppu) {
    // Cheap checks first: most frames nothing changed.
    const RectTransform* rt = rectTransform();
    const UIRect r = rt ? rt->rect() : UIRect{};
    // An input that affects layout has to appear in Key, in CurrentKey and in this comparison, or
    // a change to it leaves the old picture. The text comes last as the costliest to compare.
    if (valid_ && key_.ppu == ppu && key_.fontSize == fontSize && key_.width == r.width &&
        key_.height == r.height && key_.alignment == alignment && key_.rich == richText &&
        key_.wrap == wordWrap && key_.lineSpacing == lineSpacing && key_.font == font &&
        key_.text == text) {
        return;
    }
    key_ = CurrentKey(ppu);
    TextLayoutParams p;
    FontLibrary& fonts = FontLibrary::Get();
    p.family = fonts.FindFamily(font);
    if (p.family < 0) p.family = fonts.FindFamily("Display");
    p.fontSize = fontSize;
    p.pixelsPerUnit = ppu;
    p.width = r.width;
    p.height = r.height;
    p.wrap = wordWrap;
    p.richText = richText;
    p.alignment = alignment;
    p.lineSpacing = lineSpacing;
    layout_ = LayoutText(text, p, fonts);
    // Textures belong to runs by index, so the old ones are dropped together with the old layout.
    runTextures_.assign(layout_.runs.size(), nullptr);
    valid_ = true;
}

const TextLayout& Text::layout() {
    // The density is 1 until the first Draw, then the canvas scale that Draw saw.
    EnsureLayout(lastPpu_);
    return layout_;
}

// Runs a full layout on each call and leaves the cached one alone; box size and alignment keep
// their defaults because only contentWidth is read.
float Text::preferredWidth() {
    TextLayoutParams p;
    FontLibrary& fonts = FontLibrary::Get();
    p.family = fonts.FindFamily(font);
    if (p.family < 0) p.family = fonts.FindFamily("Display");
    p.fontSize = fontSize;
    p.pixelsPerUnit = lastPpu_;
    p.wrap = false;
    p.richText = richText;
    p.lineSpacing = lineSpacing;
    return LayoutText(text, p, fonts).contentWidth;
}

float Text::preferredHeight() {
    return layout().contentHeight;
}

std::string Text::FindLink(Vector2 canvasPoint) {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    const TextLayout& l = layout();
    if (l.linkBoxes.empty()) return {};
    const Vector2 local = rt->CanvasToLocal(canvasPoint);
    const UIRect r = rt->rect();
    const float lx = local.x - r.x;
    const float ly = r.yMax() - local.y;  // layout y runs down from the top
    for (const LinkBox& b : l.linkBoxes) {
        if (lx >= b.x && lx <= b.x + b.width && ly >= b.y && ly <= b.y + b.height) {
            return l.links[size_t(b.link)];
        }
    }
    return {};
}

std::string Text::FindLinkAtScreenPoint(Vector2 screenPoint) {
    Canvas* canvas = gameObject() ? GetComponentInParent<Canvas>() : nullptr;
    const Vector2 p = canvas ? canvas->ScreenToCanvas(screenPoint) : screenPoint;
    return FindLink(p);
}

void Text::Draw(UIDrawContext& ctx, const Affine2D& m, float alpha) {
    const RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    // Rasterise at the on-screen size, including the element's own scale, so text stays crisp.
    const float sx = std::sqrt(m.a * m.a + m.b * m.b);
    // Axis lengths are used rather than m.a and m.d, since those are 0 after a quarter turn while
    // the size is unchanged.
    const float sy = std::sqrt(m.c * m.c + m.d * m.d);
    // The larger axis sets the density. An unscaled element keeps the exact canvas scale; at
    // canvas scale 1.5 and element scale 1.1, 1.65 is rounded to 26/16 = 1.625.
    float ppu = ctx.scale * std::max(sx, sy);
    // Animated scales would re-rasterise every frame: quantise to 1/16 steps in a pop-in.
    if (std::fabs(std::max(sx, sy) - 1.0f) > 1e-3f)
        ppu = std::max(1.0f / 16, std::round(ppu * 16) / 16);
    // The negated test also stops a NaN, and ppu is a divisor below.
    if (!(ppu > 0)) return;
    lastPpu_ = ctx.scale;
    EnsureLayout(ppu);
    if (!ctx.renderer) return;
    const UIRect r = rt->rect();
    FontLibrary& fonts = FontLibrary::Get();
    fonts.SetFrame(ctx.renderer->FrameNumber());
    Color base = color * stateTint;
    base.a *= alpha;
    for (size_t i = 0; i < layout_.runs.size(); ++i) {
        const PlacedRun& run = layout_.runs[i];
        if (!run.face || run.text.empty()) continue;
        TexturePtr& tex = runTextures_[i];
        // A failed rasterisation leaves the slot null, so the next Draw tries again.
        if (!tex) tex = fonts.Rasterize(*run.face, run.text);
        if (!tex) continue;
        Color top = base, bottom = base;
        // A colour tag replaces the label's colour, tint and gradient but still fades with the
        // label: tag alpha 0.5 under a label alpha of 0.8 draws at 0.4.
        if (run.style.color) {
            top = bottom = Color(run.style.color->r, run.style.color->g, run.style.color->b,
                                 run.style.color->a * base.a);
        } else if (gradient) {
            top = gradientTop * base;
            bottom = gradientBottom * base;
        }
        // Picture size in units: raster pixels over the raster density.
        const float w = float(tex->Width()) / ppu, h = float(tex->Height()) / ppu;
        float x0 = r.x + run.x;
        float y1 = r.yMax() - run.y;
        // Axis-aligned at scale 1: snap to whole pixels so glyphs are not resampled.
        if (m.b == 0 && m.c == 0 && std::fabs(sx - 1) < 1e-3f && std::fabs(sy - 1) < 1e-3f) {
            const Vector2 px = ctx.ToPixel(m.Apply({x0, y1}));
            const Vector2 snapped{std::round(px.x), std::round(px.y)};
            // The rounding is done in pixels and taken back to canvas units: at scale 2, a left
            // edge at pixel 100.4 moves by -0.2 units.
            x0 += (snapped.x - px.x) / ctx.scale;
            y1 -= (snapped.y - px.y) / ctx.scale;
        }
        DrawUIQuad(ctx, m, tex.get(), x0, y1 - h, x0 + w, y1, 0, 1, 1, 0, top, bottom);
    }
}

}  // namespace pellix::engine
