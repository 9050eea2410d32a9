#pragma once
// Base of everything the world camera draws (sprites, meshes, lines, particles). Every live
// renderable is listed, so the renderer finds them without walking the scene: it draws the
// enabled ones on active objects in order of sortingOrder, then far before near (world y, the
// camera looking down), then creation order.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace pellix::engine {

class Camera;
struct Matrix4x4;

// The scene's lighting: the ambient colour multiplies into lit sprites and materials.
// Meshes with normals are also shaded by one directional light (diffuse plus a small highlight
// seen from the camera above), so a sphere reads as a ball rather than a disc.
struct RenderSettings {
    static Color ambientLight;
    // Direction the light travels (from the upper left of the screen, above the board).
    static Vector3 lightDirection;
    static Color lightColor;
    // Share of a shaded surface's colour that does not depend on the light.
    static float shadowFloor;
    static float specular;  // strength of the highlight, 0 for none
};

// What a renderable needs to draw itself in one frame.
struct RenderContext {
    Renderer* renderer = nullptr;  // null when only laying out (headless)
    const Camera* camera = nullptr;
    Color ambient = Color::white();
    float screenWidth = 0, screenHeight = 0;
    // World point -> pixel with y down (the device's frame).
    Vector2 ToPixel(const Vector3& world) const;
    // Scratch buffers reused every frame, so drawing does not allocate.
    std::vector<Vertex2D> vertices;
    std::vector<int> indices;
};

// Mixed into components the camera draws (SpriteRenderer and MeshRenderer are components;
// ParticleSystem is a behaviour and draws itself too).
class Renderable {
public:
    Renderable();
    virtual ~Renderable();
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    int sortingOrder = 0;

    // The component this is (for its object, transform and enabled flag).
    virtual const Component* RenderComponent() const = 0;
    // Whether this would be drawn now (enabled, on an active object that is not destroyed).
    bool IsVisible() const;
    // Depth key: world height of the object (higher is nearer the camera).
    virtual float SortDepth() const;
    virtual void Draw(RenderContext& ctx) = 0;

    // Creation order, for stable sorting.
    uint64_t sequence() const { return sequence_; }
    // Every live renderable in creation order.
    static const std::vector<Renderable*>& All();

private:
    uint64_t sequence_;
};

}  // namespace pellix::engine
