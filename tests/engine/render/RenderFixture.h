#pragma once
// Offscreen drawing for tests: SDL's software renderer on a surface, no display needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"

namespace pellix::engine::testing {

struct Rgba {
    int r, g, b, a;
};

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Engine::Reset();
        UI::Reset();
    }
    void TearDown() override {
        Engine::Reset();
        UI::Reset();
    }
    void MakeTarget(int w, int h) {
        renderer = Renderer::CreateOffscreen(w, h);
        ASSERT_TRUE(renderer);
        Screen::SetSize(w, h);
    }
    void Draw() {
        SceneRenderer::RenderFrame(*renderer);
        pixels = renderer->ReadPixels();
    }
    // (x, y) with y down from the top row.
    Rgba At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * renderer->Width() + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    std::unique_ptr<Renderer> renderer;
    std::vector<uint8_t> pixels;
};

}  // namespace pellix::engine::testing
