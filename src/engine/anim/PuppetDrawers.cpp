/*
 * Draws a puppet's parts as textured quads, in the world or on the UI canvas. Each drawer picks
 * the model, its own or the animator's, and a pose that fits it, then hands DrawParts a function
 * from canvas points to screen pixels. DrawParts gets the part maps from PartTransforms and sends
 * two triangles per picture, in list order, so later parts cover earlier ones.
 */
#include "engine/anim/PuppetDrawers.h"

#include <algorithm>

#include "engine/core/Matrix4x4.h"
#include "engine/scene/Transform.h"

namespace pellix::engine::anim {

namespace {

// Draws every part of `model` in `pose`; `toPixel` maps a canvas point (1x pixels, y down) to a
// screen pixel.
template <class ToPixel>
void DrawParts(Renderer& renderer, const PuppetModel& model, const Pose& pose,
               std::vector<Affine2D>& parts, Color c, ToPixel toPixel) {
    const Rig& rig = model.rig;
    // The caller keeps this buffer between frames, so it is resized only when the number of parts
    // changes.
    if (parts.size() != rig.parts.size()) parts.resize(rig.parts.size());
    PartTransforms(rig, pose, parts.data());
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        const Texture* tex = i < model.textures.size() ? model.textures[i].get() : nullptr;
        if (!tex) continue;
        const Part& p = rig.parts[i];
        const Affine2D& m = parts[i];
        const float x0 = p.rect[0], y0 = p.rect[1], x1 = x0 + p.rect[2], y1 = y0 + p.rect[3];
        // Corners run top left, top right, bottom right, bottom left; kU and kV below follow the
        // same order.
        const Vector2 q[4] = {toPixel(m.Apply({x0, y0})), toPixel(m.Apply({x1, y0})),
                              toPixel(m.Apply({x1, y1})), toPixel(m.Apply({x0, y1}))};
        static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
        Vertex2D v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = {q[k].x, q[k].y, c.r, c.g, c.b, c.a, kU[k], kV[k]};
        renderer.DrawTriangles(tex, v, 4, kIndices, 6);
    }
}

// A pose counts only if its size matches the model, which passes over an empty one or one for a
// different number of parts. Both drawers pass their own `pose` as `rest` too, so an unfitting one
// is overwritten with the rest pose.
const Pose& PoseToDraw(const Animator* animator, const Pose& pose, const PuppetModel& model,
                       Pose& rest) {
    const size_t need = (model.rig.parts.size() + 1) * kChannels;
    if (animator && animator->pose().values.size() == need) return animator->pose();
    if (pose.values.size() == need) return pose;
    rest.Reset(model.rig);
    return rest;
}

}  // namespace

// An ambient of 1.2 gives a gain of 0.75; 2.6 would give 1.625 and is held at 1.25. Alpha is not
// affected.
Color LitPuppetColor(Color color, Color ambient) {
    auto gain = [](float a) {
        return std::clamp(a / kPuppetAmbientReference, 0.0f, kPuppetAmbientMaxGain);
    };
    return {std::min(color.r * gain(ambient.r), 1.0f), std::min(color.g * gain(ambient.g), 1.0f),
            std::min(color.b * gain(ambient.b), 1.0f), color.a};
}

PuppetRenderer::PuppetRenderer() = default;
PuppetRenderer::~PuppetRenderer() = default;

void PuppetRenderer::Draw(RenderContext& ctx) {
    const PuppetModel* m = model ? model.get() : animator ? animator->model().get() : nullptr;
    if (!ctx.renderer || !m) return;
    const Color c = lit ? LitPuppetColor(color, ctx.ambient) : color;
    if (c.a <= 0) return;
    const Pose& drawn = PoseToDraw(animator, pose, *m, pose);
    const Matrix4x4 world = transform()->localToWorldMatrix();
    const Vector2 origin = m->rig.origin;
    // Flipping negates only the x distance from the origin, so the feet stay in place.
    const float side = flipX ? -0.01f : 0.01f;
    DrawParts(*ctx.renderer, *m, drawn, parts_, c, [&](Vector2 p) {
        // Canvas y runs down, local z up the screen.
        return ctx.ToPixel(
            world.MultiplyPoint3x4({(p.x - origin.x) * side, 0, (origin.y - p.y) * 0.01f}));
    });
}

PuppetGraphic::PuppetGraphic() {
    raycastTarget = false;
}
PuppetGraphic::~PuppetGraphic() = default;

void PuppetGraphic::Draw(UIDrawContext& ctx, const Affine2D& toCanvas, float alpha) {
    const PuppetModel* m = model ? model.get() : animator ? animator->model().get() : nullptr;
    const RectTransform* rt = rectTransform();
    if (!ctx.renderer || !m || !rt) return;
    const UIRect r = rt->rect();
    const Rig& rig = m->rig;
    // Both sizes and origin.y must be above 0, since the scale below divides by origin.y.
    if (r.width <= 0 || r.height <= 0 || rig.origin.y <= 0) return;
    Color c = color * stateTint;
    c.a *= alpha;
    if (c.a <= 0) return;
    // With a canvas 400 wide and the origin at y 380, a 200 x 95 rectangle gives min(0.5, 0.25) =
    // 0.25, so the height decides.
    const float scale = std::min(r.width / rig.canvas.x, r.height / rig.origin.y);
    const float side = flipX ? -scale : scale;
    const Vector2 feet{r.center().x, r.yMin()};
    const Pose& drawn = PoseToDraw(animator, pose, *m, pose);
    DrawParts(*ctx.renderer, *m, drawn, parts_, c, [&](Vector2 p) {
        return ctx.ToPixel(toCanvas.Apply(
            {feet.x + (p.x - rig.origin.x) * side, feet.y + (rig.origin.y - p.y) * scale}));
    });
}

}  // namespace pellix::engine::anim
