#pragma once
// Layout rectangle of a UI element, relative to its parent's rectangle (the canvas at the root).
// Canvas units, y up. The anchors are fractions of the parent's rectangle: equal anchors pin a
// point, different anchors stretch the element with the parent. sizeDelta is the size beyond
// the anchors' span (the plain size when the anchors meet); anchoredPosition is the offset of
// the pivot from the anchor point (the pivot-weighted point between the anchors).
//
// It is the object's Transform (make UI objects with GameObject::CreateWith<RectTransform>):
// local scale (x, y) and the z rotation act about the pivot. Its local position is kept equal
// to the pivot's place in the parent's frame, so Transform positions of UI objects are canvas
// positions; moving the Transform directly moves anchoredPosition by the same amount.
#include "engine/core/Vector2.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

// Axis-aligned rectangle; (x, y) is the bottom-left corner.
struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// A 2-D affine map (canvas units): p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2D operator*(const Affine2D& o) const;  // this after o
    Affine2D Inverse() const;                     // identity when singular
    static Affine2D TRS(Vector2 translate, float rotationDeg, Vector2 scale);
};

class RectTransform : public Transform {
public:
    RectTransform();
    ~RectTransform() override;

    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The rectangle in the element's own frame: the pivot is (0, 0).
    UIRect rect() const;
    // The parent's rectangle size this element lays out against (its RectTransform's, else the
    // canvas when this is a root, else 0).
    Vector2 ParentSize() const;
    RectTransform* parentRect() const;

    // Sets the size along one axis keeping the anchors (sizeDelta adjusted for stretched ones).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Pins the element to an edge of the parent at `inset` with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Convenience: width/height of rect().
    float width() const { return rect().width; }
    float height() const { return rect().height; }

    // The pivot's position in the parent's frame (parent pivot at 0,0), unscaled.
    Vector2 LocalPosition() const;
    // Element frame -> parent's element frame, including this element's scale and rotation.
    Affine2D LocalToParent() const;
    // Element frame -> canvas frame ((0, 0) bottom-left of the canvas).
    Affine2D LocalToCanvas() const;
    Vector2 CanvasPoint(Vector2 local) const { return LocalToCanvas().Apply(local); }
    Vector2 CanvasToLocal(Vector2 canvasPoint) const {
        return LocalToCanvas().Inverse().Apply(canvasPoint);
    }
    // The pivot's position on the canvas.
    Vector2 CanvasPosition() const { return CanvasPoint({0, 0}); }
    // Moves the element (by anchoredPosition) so that its pivot lands on a canvas point.
    void SetCanvasPosition(Vector2 canvasPoint);
    // Corners on the canvas: bottom-left, top-left, top-right, bottom-right.
    void GetCanvasCorners(Vector2 out[4]) const;
    bool ContainsCanvasPoint(Vector2 canvasPoint) const;

    // Size of the canvas a root element lays out against (set by the Canvas each frame).
    void SetRootSize(Vector2 size) { rootSize_ = size; }

    // Brings the Transform's local position and the layout fields into agreement: a local
    // position moved since the last call shifts anchoredPosition, then the pivot's place is
    // written back. The canvas calls it before drawing; queries above read the fields directly.
    void SyncTransform();

private:
    Vector2 rootSize_{0, 0};
    Vector3 lastSynced_{0, 0, 0};
    bool synced_ = false;
};

}  // namespace pellix::engine
