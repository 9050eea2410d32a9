#pragma once
// A picture in the world, lying flat in the object's local x-z plane as the top-down camera sees
// it: the picture's right along local +x, its top along local +z, so an unrotated sprite reads
// upright on screen and turning the object about y turns the picture (a LookAt along a track
// points the picture's top along the track). Local scale x and z size it; y does nothing.
// Sizes follow the picture: 100 pixels are one world unit at density 1 (a Sprite made from a
// "@2x" picture counts 200 pixels per unit, so it has the same size), the pivot is the centre
// unless the sprite says otherwise.
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace pellix::engine {

class SpriteRenderer : public Component, public Renderable {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    SpritePtr sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    // Lit sprites take the scene's ambient colour (RenderSettings::ambientLight) multiplied in;
    // unlit ones (UI-like markers, effects) show their colour as is.
    bool lit = false;

    // The drawn size in world units at scale 1 (zero without a sprite).
    Vector2 size() const;

    void Draw(RenderContext& ctx) override;
    const Component* RenderComponent() const override { return this; }
};

}  // namespace pellix::engine
