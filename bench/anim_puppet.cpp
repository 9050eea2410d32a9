// A 16-part puppet: the animator's frame (states, transitions, cross-fade and pose) and drawing
// it offscreen with SDL's software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/PuppetDrawers.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using namespace pellix::engine;
using namespace pellix::engine::anim;
using nlohmann::json;

// A body with a chain of limbs: every part animated on three channels in two looping clips.
PuppetModelPtr SixteenParts() {
    json rig = {{"format", 1}, {"animal", "Bench"}, {"origin", {200, 370}}};
    rig["parts"] = json::array();
    for (int i = 0; i < 16; ++i) {
        // Parts 1 to 3 hang from p0 and each later part from the one three before it (p4 from p1,
        // p7 from p4), giving three limbs of five parts. A parent is listed before its children.
        const std::string parent = i == 0 ? "" : "p" + std::to_string(i < 4 ? 0 : i - 3);
        rig["parts"].push_back({{"name", "p" + std::to_string(i)},
                                {"parent", parent},
                                {"pivot", {200 + 5 * i, 300 - 10 * i}},
                                {"image", "p" + std::to_string(i)},
                                {"rect", {170 + 5 * i, 270 - 10 * i, 60, 40}}});
    }
    rig["clips"] = json::array();
    for (const char* name : {"Idle", "Fall"}) {
        json tracks = json::array();
        for (int i = 0; i < 16; ++i) {
            const std::string part = "p" + std::to_string(i);
            // First and last keys are equal on all three channels, so the looping clip wraps
            // without a jump. The key pairs start with numbers, so nlohmann::json keeps them as
            // arrays; pairs that start with a string become object members.
            tracks.push_back(
                {{"part", part}, {"channel", "rot"}, {"keys", {{0, 0}, {0.5, 10}, {1, 0}}}});
            tracks.push_back({{"part", part},
                              {"channel", "sy"},
                              {"ease", "smooth"},
                              {"keys", {{0, 1}, {0.5, 0.9}, {1, 1}}}});
            tracks.push_back({{"part", part},
                              {"channel", "y"},
                              {"keys", {{0, 0}, {0.3, -4}, {0.7, 3}, {1, 0}}}});
        }
        rig["clips"].push_back({{"name", name}, {"length", 1}, {"loop", true}, {"tracks", tracks}});
    }
    // Both edges watch the same flag, so flipping it moves the puppet back and forth between the
    // clips.
    rig["transitions"] = {
        {{"from", "Idle"}, {"to", "Fall"}, {"flag", "Fall"}, {"blend", 0.2}},
        {{"from", "Fall"}, {"to", "Idle"}, {"flag", "Fall"}, {"value", false}, {"blend", 0.2}}};
    std::string why;
    auto parsed = Rig::Parse(rig.dump(), &why);
    // There is no benchmark state here to report an error on, and the optional is dereferenced
    // just below, so a rig that does not parse stops the program.
    if (!parsed) std::abort();
    auto model = std::make_shared<PuppetModel>();
    model->rig = std::move(*parsed);
    // One texture per part, in part order and of the same 60 x 40 as the rects. The red value
    // peaks at 40 + 12 * 15 = 220, which still fits a uint8_t.
    for (int i = 0; i < 16; ++i)
        model->textures.push_back(Texture::Solid(60, 40, uint8_t(40 + 12 * i), 120, 200));
    return model;
}

void BM_AnimatorUpdate16Parts(benchmark::State& state) {
    Animator animator(SixteenParts());
    int frame = 0;
    for (auto _ : state) {
        // A state change every half second keeps a cross-fade running a good part of the time.
        if (++frame % 30 == 0) animator.SetBool("Fall", !animator.GetBool("Fall"));
        // A fixed step makes the work independent of the machine's speed.
        animator.Update(1.0f / 60);
        benchmark::DoNotOptimize(animator.pose().values.data());
    }
}
BENCHMARK(BM_AnimatorUpdate16Parts);

void BM_PuppetDrawOffscreen16Parts(benchmark::State& state) {
    // Set before the renderer is created, because SDL reads the variable when its video starts; no
    // display is needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine::Reset();
    auto renderer = Renderer::CreateOffscreen(540, 960);
    Screen::SetSize(540, 960);
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition({0, 10, 0});
    cam->AddComponent<Camera>()->orthographicSize = 4.8f;
    Animator animator(SixteenParts());
    auto* puppet = GameObject::Create("Puppet")->AddComponent<PuppetRenderer>();
    puppet->animator = &animator;
    // The flag is not flipped in this loop, so the time holds no repeated cross-fades.
    for (auto _ : state) {
        animator.Update(1.0f / 60);
        SceneRenderer::RenderFrame(*renderer);
    }
    // The puppet holds a raw pointer to the local animator, so the scene is reset while that
    // animator is still alive.
    Engine::Reset();
}
BENCHMARK(BM_PuppetDrawOffscreen16Parts)->Unit(benchmark::kMicrosecond);

}  // namespace
