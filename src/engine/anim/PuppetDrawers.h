#pragma once
// The two drawers of a puppet. Both draw every part back to front as two textured triangles under
// the part's full affine map (so a parent's turn and squash carry its children exactly) and take
// the pose from `animator` when set, else from `pose` (the rest pose when that is empty).
#include "engine/anim/Puppet.h"
#include "engine/core/Color.h"
#include "engine/render/Renderable.h"
#include "engine/ui/Graphic.h"

namespace pellix::engine::anim {

// The colour factor of a lit puppet under the scene's ambient colour. The animals' ambient levels
// were tuned for a lit shader where about 1.6 reads as plain daylight (they run from 1.1 to 2.6),
// so each channel is scaled by ambient / 1.6, at most 1.25, and the product is clamped to 1: the
// Elephant's 1.6 shows the pictures as painted, darker animals' levels dim them, none blows out.
inline constexpr float kPuppetAmbientReference = 1.6f;
inline constexpr float kPuppetAmbientMaxGain = 1.25f;
Color LitPuppetColor(Color color, Color ambient);

// A puppet in the world, lying in the object's local x-z plane as the top-down camera sees it
// (like SpriteRenderer): the rig's origin at the object's position, canvas right along local +x,
// canvas up along local +z, 100 canvas pixels (1x) per world unit at scale 1.
class PuppetRenderer : public Component, public Renderable {
public:
    PuppetRenderer();
    ~PuppetRenderer() override;

    PuppetModelPtr model;  // falls back to the animator's model
    const Animator* animator = nullptr;
    Pose pose;  // drawn when there is no animator
    Color color = Color::white();
    bool flipX = false;  // mirrored about the origin (facing the other way)
    bool lit = false;    // takes the ambient colour, see LitPuppetColor

    void Draw(RenderContext& ctx) override;
    const Component* RenderComponent() const override { return this; }

private:
    std::vector<Affine2D> parts_;
};

// The same puppet on the UI canvas, fitted into the element's rectangle keeping its aspect: the
// rig's origin (the feet) at the bottom centre, the canvas above the feet filling the height or
// the width, whichever is tighter. Touches pass through unless raycastTarget is set.
class PuppetGraphic : public Graphic {
public:
    PuppetGraphic();
    ~PuppetGraphic() override;

    PuppetModelPtr model;
    const Animator* animator = nullptr;
    Pose pose;
    bool flipX = false;

    void Draw(UIDrawContext& ctx, const Affine2D& toCanvas, float alpha) override;

private:
    std::vector<Affine2D> parts_;
};

}  // namespace pellix::engine::anim
