/*
 * Wires a run without drawing into the engine: SetScreen stores the settings, Install applies them
 * to the static Screen, Input and Engine state, and Uninstall detaches the backend and the hooks.
 */
#include "engine/platform/headless/HeadlessPlatform.h"

#include "engine/input/Input.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"

namespace pellix::engine {

HeadlessPlatform::HeadlessPlatform(int width, int height, InputBackend* input)
    : width_(width), height_(height), input_(input) {}

HeadlessPlatform::~HeadlessPlatform() {
    Uninstall();
}

void HeadlessPlatform::SetScreen(int width, int height, InputBackend* input, bool bare) {
    width_ = width;
    height_ = height;
    input_ = input;
    bare_ = bare;
}

void HeadlessPlatform::Install() {
    Screen::SetSize(width_, height_);
    Input::SetBackend(input_);
    installed_ = true;
    if (bare_) return;
    uiHook_ = Engine::AddFrameHook(FrameStage::BeforeUpdate, [] { UI::ProcessInput(); });
    Engine::SetRenderHook([] { SceneRenderer::LayoutOnly(Screen::width(), Screen::height()); });
}

void HeadlessPlatform::Uninstall() {
    if (!installed_) return;
    // A backend someone else has set since Install stays in place.
    if (Input::backend() == input_) Input::SetBackend(nullptr);
    // After a bare Install uiHook_ is still -1, so there is no hook to remove.
    if (uiHook_ >= 0) Engine::RemoveFrameHook(uiHook_);
    uiHook_ = -1;
    Engine::SetRenderHook({});
    installed_ = false;
}

}  // namespace pellix::engine
