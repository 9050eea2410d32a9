#pragma once
// Draws one frame: the main camera's clear colour, every visible world renderable (by sorting
// order, then far to near, then creation order), then every canvas (by sorting order).
#include <vector>

#include "engine/render/Renderer.h"

namespace pellix::engine {

class Canvas;

// Orders canvases by sortingOrder, keeping creation order among equals, without allocating.
void SortCanvases(std::vector<Canvas*>& canvases);

class SceneRenderer {
public:
    // Draws into `renderer` (does not present). Cameras and canvases are laid out for the
    // renderer's output size, and Screen is told that size.
    static void RenderFrame(Renderer& renderer);
    // Lays out cameras and canvases for a screen without drawing (headless frames).
    static void LayoutOnly(int width, int height);
    // Number of world renderables drawn in the last frame.
    static int LastDrawnCount();
};

}  // namespace pellix::engine
