#pragma once
// The root of a UI tree. Its object's RectTransform spans the whole screen in canvas units: with
// a CanvasScaler the height is the scaler's reference height (1000) and the width follows the
// screen's aspect; without one a canvas unit is a pixel. Canvases draw after the world, in order
// of sortingOrder; inside a canvas children draw after their parents, siblings in order.
#include <functional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace pellix::engine {

class Graphic;
class CanvasGroup;

class CanvasScaler : public Component {
public:
    float referenceHeight = 1000;
    // When set, the canvas is at least this many units wide: on a window narrower than that at
    // referenceHeight, the canvas grows taller instead, so content sized for the width still fits
    // (a popup panel on a 9:20 phone).
    float minReferenceWidth = 0;
};

// What Graphics draw with in one frame.
struct UIDrawContext {
    Renderer* renderer = nullptr;
    float scale = 1;         // pixels per canvas unit
    float screenHeight = 0;  // pixels
    Vector2 ToPixel(Vector2 canvas) const {
        return {canvas.x * scale, screenHeight - canvas.y * scale};
    }
    std::vector<Vertex2D> vertices;  // scratch
    std::vector<int> indices;        // scratch
};

class Canvas : public Behaviour {
public:
    Canvas();
    ~Canvas() override;

    int sortingOrder = 0;

    // Lays the canvas out for a screen of the given pixel size (the renderer does it every frame;
    // tests and the headless game may call it, otherwise the Screen size is used).
    void Layout(int screenWidth, int screenHeight);
    // Pixels per canvas unit, and the canvas size in canvas units.
    float scaleFactor() const { return scale_; }
    Vector2 size() const { return size_; }
    // Screen pixels (origin bottom-left) <-> canvas units.
    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / scale_; }
    Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * scale_; }

    // Draws the tree.
    void Render(UIDrawContext& ctx);

    // Visits the visible graphics in drawing order with their element-to-canvas map and
    // inherited opacity; `raycastOnly` skips subtrees whose CanvasGroup blocks no raycasts.
    using Visitor = std::function<void(Graphic&, const Affine2D&, float alpha, bool interactable)>;
    void Visit(const Visitor& visit, bool raycastOnly = false);

    // Every live canvas.
    static const std::vector<Canvas*>& All();

    // While visiting: the RectMask clip in force (canvas units), if any.
    bool clipping() const { return clipping_; }
    const UIRect& clipRect() const { return clip_; }

    void Update() override;

private:
    template <class F>
    void Walk(Transform* t, const Affine2D& parent, float alpha, bool interactable, bool raycast,
              F& f);
    void ApplyClip();
    float scale_ = 1;
    Vector2 size_{0, 0};
    bool clipping_ = false;
    UIRect clip_;
    UIDrawContext* drawing_ = nullptr;
};

}  // namespace pellix::engine
