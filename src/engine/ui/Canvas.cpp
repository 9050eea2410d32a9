/*
 * Lays out a UI tree and walks it depth first, for drawing and for hit testing alike. Layout
 * derives the scale and size, then Render or Visit handles the root's own graphics and hands each
 * child to Walk, which accumulates the map, opacity, interactability and mask clip on the way
 * down. The clip lives in members rather than arguments, so Walk restores it after a masked
 * subtree. While Render runs, drawing_ is set and clip changes also reach the renderer; during a
 * plain Visit they are just recorded for the visitor to read.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace pellix::engine {

namespace {
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> all;
    return all;
}
}  // namespace

Canvas::Canvas() {
    Canvases().push_back(this);
}

Canvas::~Canvas() {
    auto& all = Canvases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Canvas*>& Canvas::All() {
    return Canvases();
}

// Makes the routing run on frames when nobody queries the UI; a repeat call in the same frame
// returns early.
void Canvas::Update() {
    UI::ProcessInput();
}

void Canvas::Layout(int screenWidth, int screenHeight) {
    // A minimised window may report 0; at least one pixel keeps the scale above zero for the
    // divisions below.
    screenWidth = std::max(screenWidth, 1);
    screenHeight = std::max(screenHeight, 1);
    const CanvasScaler* scaler = gameObject() ? GetComponent<CanvasScaler>() : nullptr;
    scale_ = scaler && scaler->referenceHeight > 0 ? float(screenHeight) / scaler->referenceHeight
                                                   : 1.0f;
    // The smaller scale wins. On 1080x1920 with reference height 1000 the scale is 1.92 and the
    // canvas 562.5 wide; a minimum width of 600 lowers the scale to 1.8 and gives 600 by about
    // 1067 units.
    if (scaler && scaler->minReferenceWidth > 0)
        scale_ = std::min(scale_, float(screenWidth) / scaler->minReferenceWidth);
    size_ = {float(screenWidth) / scale_, float(screenHeight) / scale_};
    if (auto* rt = gameObject() ? dynamic_cast<RectTransform*>(transform()) : nullptr) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = size_;
        rt->SetRootSize(size_);
        if (!(rt->localScale() == Vector3::one())) rt->SetLocalScale(Vector3::one());
    }
}

template <class F>
void Canvas::Walk(Transform* t, const Affine2D& parent, float alpha, bool interactable,
                  bool raycast, F& f) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy() || go->isDestroyed()) return;
    Affine2D m = parent;
    // An object with a plain Transform adds no map of its own, so its children are placed in the
    // frame above it.
    if (auto* rt = dynamic_cast<RectTransform*>(t)) {
        rt->SyncTransform();
        m = parent * rt->LocalToParent();
    }
    // Groups combine downwards: 0.5 inside 0.5 gives 0.25, and one group that is not interactable
    // turns off everything below it.
    if (auto* group = go->GetComponent<CanvasGroup>()) {
        alpha *= group->alpha;
        interactable = interactable && group->interactable;
        if (raycast && !group->blocksRaycasts) return;
    }
    // An object's own graphics come before its children and before its mask is applied, so a mask
    // clips the children but not its own background.
    for (const auto& c : go->components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (g->enabled() && !g->isDestroyed()) f(*g, m, alpha, interactable);
        }
    }
    const RectMask* mask = go->GetComponent<RectMask>();
    auto* maskRect = mask && mask->enabled() ? dynamic_cast<RectTransform*>(t) : nullptr;
    if (!maskRect) {
        for (Transform* child : t->children())
            Walk(child, m, alpha, interactable, raycast, f);
        return;
    }
    // Children see the intersection of this rectangle with any mask above.
    const UIRect r = maskRect->rect();
    // The clip is an axis-aligned box around the mapped corners. A 100x100 mask turned by 45
    // degrees therefore clips to a box about 141 units wide.
    const Vector2 corners[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                                m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Intersect with the outer clip: 0 to 100 outside and 60 to 150 here leave 60 to 100.
    if (clipping_) {
        x0 = std::max(x0, clip_.xMin());
        y0 = std::max(y0, clip_.yMin());
        x1 = std::min(x1, clip_.xMax());
        y1 = std::min(y1, clip_.yMax());
    }
    if (x1 <= x0 || y1 <= y0) return;  // nothing below can show
    // Saved so that the siblings visited after this subtree get the outer clip back.
    const bool oldClipping = clipping_;
    const UIRect oldClip = clip_;
    clipping_ = true;
    clip_ = {x0, y0, x1 - x0, y1 - y0};
    ApplyClip();
    for (Transform* child : t->children())
        Walk(child, m, alpha, interactable, raycast, f);
    clipping_ = oldClipping;
    clip_ = oldClip;
    ApplyClip();
}

// Converts the clip from canvas units, y up, to whole pixels, y down. A size of zero turns
// clipping off in the renderer, hence the minimum of one pixel for a real clip.
void Canvas::ApplyClip() {
    if (!drawing_ || !drawing_->renderer) return;
    if (!clipping_) {
        drawing_->renderer->SetClip(0, 0, 0, 0);
        return;
    }
    const float s = drawing_->scale;
    // Rounded outwards to keep partly covered pixels. At scale 2 on a 1000-pixel screen, y from
    // 100 to 200.25 becomes rows 599 to 800, a height of 201.
    const int x = int(std::floor(clip_.xMin() * s));
    const int y = int(std::floor(drawing_->screenHeight - clip_.yMax() * s));
    const int w = int(std::ceil(clip_.xMax() * s)) - x;
    const int h = int(std::ceil(drawing_->screenHeight - clip_.yMin() * s)) - y;
    drawing_->renderer->SetClip(x, y, std::max(w, 1), std::max(h, 1));
}

void Canvas::Visit(const Visitor& visit, bool raycastOnly) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    clipping_ = false;
    // Covers a hit test that comes before the first Layout, when the size is still zero.
    if (size_.x <= 0) Layout(Screen::width(), Screen::height());
    Affine2D root;
    auto f = [&](Graphic& g, const Affine2D& m, float a, bool i) { visit(g, m, a, i); };
    Transform* t = transform();
    // The canvas's own rectangle is the canvas frame: start from its children.
    if (auto* group = GetComponent<CanvasGroup>()) {
        if (raycastOnly && !group->blocksRaycasts) return;
    }
    const float alpha = GetComponent<CanvasGroup>() ? GetComponent<CanvasGroup>()->alpha : 1.0f;
    if (auto* rt = dynamic_cast<RectTransform*>(t)) rt->SyncTransform();
    for (const auto& c : gameObject()->components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (g->enabled()) f(*g, root, alpha, true);
        }
    }
    for (Transform* child : t->children())
        Walk(child, root, alpha, true, raycastOnly, f);
}

void Canvas::Render(UIDrawContext& ctx) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    // Points at the caller's context, so it is cleared again before returning.
    drawing_ = &ctx;
    clipping_ = false;
    const float a0 = GetComponent<CanvasGroup>() ? GetComponent<CanvasGroup>()->alpha : 1.0f;
    auto draw = [&](Graphic& g, const Affine2D& m, float a, bool) {
        if (a > 0) g.Draw(ctx, m, a);
    };
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) rt->SyncTransform();
    Affine2D root;
    for (const auto& c : gameObject()->components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (g->enabled()) draw(*g, root, a0, true);
        }
    }
    for (Transform* child : transform()->children())
        Walk(child, root, a0, true, false, draw);
    // Leaves the renderer unclipped for whatever draws next.
    clipping_ = false;
    ApplyClip();
    drawing_ = nullptr;
}

}  // namespace pellix::engine
