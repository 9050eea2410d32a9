// The board's steady-state frame must not allocate: draw a busy scene for a few frames, then
// count heap allocations over the next ones.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// A place for a debugger breakpoint when the count is not zero.
[[maybe_unused]] __attribute__((noinline)) void AllocationHit() {
    asm volatile("");
}
}  // namespace

// AddressSanitizer owns operator new; the count is only taken in plain builds.
#if !defined(__SANITIZE_ADDRESS__)
#define PELLIX_COUNT_ALLOCATIONS 1
// Out of line, so the compiler does not pair an inlined free() with a `new` at call sites.
[[gnu::noinline]] void* operator new(std::size_t n) {
    if (counting) {
        ++allocations;
        AllocationHit();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace pellix::engine::testing {
namespace {

TEST_F(RenderFixture, SteadyStateFrameDoesNotAllocate) {
#ifndef PELLIX_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs the plain allocator";
#endif
    MakeTarget(540, 1170);
    GameObject* camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 10, 0});
    camGo->AddComponent<Camera>()->orthographicSize = 5.85f;
    TexturePtr ball = Texture::Solid(64, 64, 200, 60, 60, 255);
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("Ball");
        go->transform()->SetPosition({-2.0f + 0.08f * i, 0, 0});
        go->transform()->SetRotation(Quaternion::Euler(0, float(i * 17), 0));
        go->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(ball);
    }
    GameObject* meshGo = GameObject::Create("Mesh");
    auto* mr = meshGo->AddComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    mesh->normals.assign(4, Vector3::up());
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}, 0);
    mr->mesh = mesh;
    mr->material()->color = Color(0.5f, 0.4f, 0.3f, 1);
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->positions = {{-2, 0, -3}, {0, 0, -2}, {2, 0, -3}};
    auto* ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->rateOverTime = 30;
    ps->Play();
    Canvas* canvas = CreateCanvas("C");
    ShadowText::Create(canvas->transform(), "Score", 40)->SetText("<b>12 480</b>");
    Image* bar = CreateImage("Bar", canvas->transform(), nullptr, {0, 300}, {300, 20});
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.5f;
    // Warm up: pools fill and every particle size the (seeded) effect uses gets its picture.
    for (int i = 0; i < 120; ++i) {
        Engine::Frame(1.0f / 60);
        SceneRenderer::RenderFrame(*renderer);
        renderer->EndFrame();
    }
    allocations = 0;
    counting = true;
    for (int i = 0; i < 5; ++i) {
        Engine::Frame(1.0f / 60);
        SceneRenderer::RenderFrame(*renderer);
        renderer->EndFrame();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace pellix::engine::testing
