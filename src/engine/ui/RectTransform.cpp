/*
 * Computes UI layout on demand from anchors, pivot, sizeDelta and anchoredPosition. Sizes come
 * down the parent chain through rect(), positions through LocalPosition(), and LocalToCanvas()
 * multiplies the per-element maps up to the root. Nothing is cached, so a query sees field changes
 * at once. Only SyncTransform exchanges positions with the underlying Transform.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace pellix::engine {

// Composes the maps so that o acts first; swapping the operands gives a different map once
// rotation or scale is involved.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2D Affine2D::Inverse() const {
    const float det = a * d - b * c;
    // An element scaled to zero on an axis has no inverse; the identity map is returned instead of
    // dividing by zero.
    if (std::fabs(det) < 1e-12f) return {};
    const float id = 1.0f / det;
    Affine2D r{d * id, -b * id, -c * id, a * id, 0, 0};
    // The translation is the old one sent through the inverted linear part and negated, so r
    // undoes the offset too.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine2D Affine2D::TRS(Vector2 t, float rotationDeg, Vector2 s) {
    float cs = 1, sn = 0;
    if (rotationDeg != 0) {
        const float r = rotationDeg * Mathf::Deg2Rad;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

RectTransform* RectTransform::parentRect() const {
    return dynamic_cast<RectTransform*>(parent());
}

Vector2 RectTransform::ParentSize() const {
    if (const RectTransform* p = parentRect()) return p->rect().size();
    return rootSize_;
}

// The size is the anchor span plus sizeDelta: anchors 0 to 1 in a parent 200 wide with sizeDelta
// -20 give 180. With pivot 0.5 the rectangle then starts at x = -90.
UIRect RectTransform::rect() const {
    const Vector2 ps = ParentSize();
    const Vector2 size{(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x,
                       (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::LocalPosition() const {
    Vector2 origin{0, 0};
    Vector2 ps = rootSize_;
    // A parent's rectangle is measured from its pivot, so its corner is the origin here; a root
    // element starts from the canvas corner (0, 0).
    if (const RectTransform* p = parentRect()) {
        const UIRect pr = p->rect();
        origin = {pr.x, pr.y};
        ps = pr.size();
    }
    const Vector2 anchorRef{
        origin.x + ps.x * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
        origin.y + ps.y * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
    return anchorRef + anchoredPosition;
}

Affine2D RectTransform::LocalToParent() const {
    const Vector3 s = localScale();
    const float rz = localRotation() == Quaternion::identity() ? 0.0f : localEulerAngles().z;
    return Affine2D::TRS(LocalPosition(), rz, {s.x, s.y});
}

Affine2D RectTransform::LocalToCanvas() const {
    Affine2D m = LocalToParent();
    // Each ancestor is multiplied on the left because its map applies after those of its
    // descendants.
    for (const RectTransform* p = parentRect(); p; p = p->parentRect())
        m = p->LocalToParent() * m;
    return m;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Vector2 ps = ParentSize();
    if (axis == Axis::Horizontal) {
        sizeDelta.x = size - (anchorMax.x - anchorMin.x) * ps.x;
    } else {
        sizeDelta.y = size - (anchorMax.y - anchorMin.y) * ps.y;
    }
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool end = edge == Edge::Right || edge == Edge::Top;
    const float anchor = end ? 1.0f : 0.0f;
    float& aMin = horizontal ? anchorMin.x : anchorMin.y;
    float& aMax = horizontal ? anchorMax.x : anchorMax.y;
    float& sd = horizontal ? sizeDelta.x : sizeDelta.y;
    float& ap = horizontal ? anchoredPosition.x : anchoredPosition.y;
    const float pv = horizontal ? pivot.x : pivot.y;
    aMin = aMax = anchor;
    sd = size;
    // From the right edge, inset 10, size 50 and pivot 0.5 give -35, so the element spans -60 to
    // -10 from that edge.
    ap = end ? -inset - size * (1 - pv) : inset + size * pv;
}

void RectTransform::SetCanvasPosition(Vector2 canvasPoint) {
    // Where the pivot should be in the parent's frame.
    Vector2 inParent = canvasPoint;
    if (const RectTransform* p = parentRect()) inParent = p->CanvasToLocal(canvasPoint);
    // LocalPosition() already contains anchoredPosition, so the difference is exactly the shift
    // still needed.
    anchoredPosition += inParent - LocalPosition();
}

void RectTransform::GetCanvasCorners(Vector2 out[4]) const {
    const UIRect r = rect();
    const Affine2D m = LocalToCanvas();
    out[0] = m.Apply({r.xMin(), r.yMin()});
    out[1] = m.Apply({r.xMin(), r.yMax()});
    out[2] = m.Apply({r.xMax(), r.yMax()});
    out[3] = m.Apply({r.xMax(), r.yMin()});
}

bool RectTransform::ContainsCanvasPoint(Vector2 canvasPoint) const {
    return rect().Contains(CanvasToLocal(canvasPoint));
}

void RectTransform::SyncTransform() {
    const Vector3 cur = localPosition();
    // The first call has no earlier position to compare with, so the layout fields win over
    // whatever the Transform holds.
    if (synced_ && !(cur == lastSynced_)) {
        anchoredPosition += Vector2{cur.x - lastSynced_.x, cur.y - lastSynced_.y};
    }
    const Vector2 p = LocalPosition();
    const Vector3 next{p.x, p.y, cur.z};
    // Only x and y come from the layout; z stays as the Transform has it.
    if (!(next == cur)) SetLocalPosition(next);
    lastSynced_ = next;
    synced_ = true;
}

}  // namespace pellix::engine
