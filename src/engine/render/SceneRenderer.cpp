/*
 * Draws a frame in two layers: the world through the main camera, then the canvases on top.
 * Visible renderables are collected, sorted back to front and drawn; canvases are ordered, laid
 * out for the current output size and rendered. Without a camera the screen is cleared to black
 * and just the UI appears. The working lists are kept per thread, so their storage is reused from
 * frame to frame.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Renderable.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace pellix::engine {

namespace {
int lastDrawn = 0;

struct Item {
    Renderable* r;
    float depth;
};
}  // namespace

// Lower orders come first and so end up underneath. Orders 5, 1, 5 become 1, 5, 5 with the two
// fives in their former sequence, because equal neighbours are not moved past each other.
void SortCanvases(std::vector<Canvas*>& canvases) {
    // Insertion sort: stable, in place, and there are only a few canvases.
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        size_t j = i;
        for (; j > 0 && canvases[j - 1]->sortingOrder > c->sortingOrder; --j) {
            canvases[j] = canvases[j - 1];
        }
        canvases[j] = c;
    }
}

int SceneRenderer::LastDrawnCount() {
    return lastDrawn;
}

// Needs no renderer, and unlike RenderFrame it lays out disabled canvases too.
void SceneRenderer::LayoutOnly(int width, int height) {
    if (Camera* cam = Camera::main()) cam->SetPixelSize(width, height);
    for (Canvas* c : Canvas::All())
        c->Layout(width, height);
}

void SceneRenderer::RenderFrame(Renderer& renderer) {
    const int w = renderer.Width(), h = renderer.Height();
    // The shared screen size is updated before anything is drawn or laid out.
    if (Screen::width() != w || Screen::height() != h) Screen::SetSize(w, h);
    Camera* cam = Camera::main();
    if (cam) {
        cam->SetPixelSize(w, h);
        const Color bg = cam->backgroundColor;
        renderer.Clear(bg.r, bg.g, bg.b, 1);
    } else {
        renderer.Clear(0, 0, 0, 1);
    }

    // World.
    thread_local std::vector<Item> items;
    thread_local RenderContext ctx;
    // Needed even without a camera: last frame's items are still in the list and would be counted
    // below.
    items.clear();
    if (cam) {
        for (Renderable* r : Renderable::All()) {
            // The depth is fetched once per item, so it cannot change in the middle of the sort.
            if (r->IsVisible()) items.push_back({r, r->SortDepth()});
        }
        // The sequence makes the order total, so an unstable (and allocation-free) sort is exact.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.r->sortingOrder != b.r->sortingOrder)
                return a.r->sortingOrder < b.r->sortingOrder;
            if (a.depth != b.depth) return a.depth < b.depth;
            return a.r->sequence() < b.r->sequence();
        });
        ctx.renderer = &renderer;
        ctx.camera = cam;
        ctx.ambient = RenderSettings::ambientLight;
        ctx.screenWidth = float(w);
        ctx.screenHeight = float(h);
        for (const Item& it : items)
            it.r->Draw(ctx);
    }
    lastDrawn = int(items.size());

    // UI.
    thread_local std::vector<Canvas*> canvases;
    thread_local UIDrawContext ui;
    // Sorting works on a copy and leaves the order of Canvas::All() alone.
    canvases.assign(Canvas::All().begin(), Canvas::All().end());
    SortCanvases(canvases);
    ui.renderer = &renderer;
    ui.screenHeight = float(h);
    for (Canvas* c : canvases) {
        if (!c->enabled() || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
        c->Layout(w, h);
        ui.scale = c->scaleFactor();
        c->Render(ui);
    }
    // Text pictures nobody drew for a few seconds are let go.
    if (renderer.FrameNumber() % 60 == 0) FontLibrary::Get().Trim(renderer.FrameNumber());
}

}  // namespace pellix::engine
