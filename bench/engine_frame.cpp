// Frame-loop costs: one frame over many behaviours and routines, starting routines, and
// world-space queries down a transform chain.
#include <benchmark/benchmark.h>

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

using namespace pellix::engine;

namespace {

class Spinner : public Behaviour {
public:
    void Update() override { transform()->Rotate({0, 90 * Time::deltaTime(), 0}); }
    // Never finishes by itself: it runs until it is stopped or the engine is reset. At 60 frames a
    // second the wait spans about six frames, so on many frames the routine is merely pending.
    Routine Pulse() {
        for (;;) {
            co_await WaitSeconds(0.1f);
            transform()->SetLocalScale({1.1f, 1.1f, 1.1f});
            co_await NextFrame();
        }
    }
};

void BM_Frame(benchmark::State& state) {
    Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* s = GameObject::Create("s")->AddComponent<Spinner>();
        // One object in four also runs a routine: 25 of 100, 250 of 1000.
        if (i % 4 == 0) s->StartRoutine(s->Pulse());
    }
    // One untimed frame first, so first-frame work stays out of the figure.
    Engine::Frame(1 / 60.0f);
    for (auto _ : state)
        Engine::Frame(1 / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000);

void BM_StartAndStopRoutine(benchmark::State& state) {
    Engine::Reset();
    auto* s = GameObject::Create("s")->AddComponent<Spinner>();
    for (auto _ : state) {
        RoutineId id = s->StartRoutine(s->Pulse());
        // Stopped in the same iteration, so routines do not pile up; no frame runs in between.
        s->StopRoutine(id);
    }
    Engine::Reset();
}
BENCHMARK(BM_StartAndStopRoutine);

void BM_WorldPositionDepth(benchmark::State& state) {
    Engine::Reset();
    Transform* t = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        // Each object becomes the child of the previous one, the first having no parent, so t ends
        // as the deepest. The argument must be at least 1, or t stays null.
        t = GameObject::Create("n", t)->transform();
        t->SetLocalPosition({1, 0, 0});
        t->SetLocalRotation(Quaternion::Euler(0, 10, 0));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(t->position());
    Engine::Reset();
}
BENCHMARK(BM_WorldPositionDepth)->Arg(2)->Arg(8);

}  // namespace
