/*
 * Plays the board's effects in two ways. Bursts come from two pools that grow on demand: one is
 * taken, moved and started, and it counts as free again once its system stops playing, so there is
 * no call to give it back. The win's fireworks and the intro trails are routines that make their
 * own objects and spread their work over frames. The intro reads the presenter and the tracks
 * through gm, which must be set by then, while the fireworks also run without it.
 */
#include "board/ParticleManager.h"

#include <string>

#include "board/GameManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

void ParticleManager::Start() {
    InitializePools();
}

void ParticleManager::InitializePools() {
    // TakeFromPool comes through here too, so a burst asked for before Start finds filled pools
    // and the later Start adds nothing.
    if (poolsReady_) return;
    poolsReady_ = true;
    destroyParticles.reserve(16);
    explosionParticles.reserve(8);
    for (int i = 0; i < kDestroyPoolStart; ++i)
        destroyParticles.push_back(MakeBurst(destroyTemplate, "DestroyBurst"));
    for (int i = 0; i < kExplosionPoolStart; ++i)
        explosionParticles.push_back(MakeBurst(explosionTemplate, "ExplosionBurst"));
}

// An empty template and a template that returns null end the same way, with a plain system on a
// new object, so ps is set in both cases.
ParticleManager::Burst ParticleManager::MakeBurst(const Template& make, const char* name) {
    Burst b;
    b.ps = make ? make(transform()) : nullptr;
    if (b.ps == nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name, transform());
        b.ps = go->AddComponent<engine::ParticleSystem>();
    }
    b.trans = b.ps->transform();
    return b;
}

// The first idle entry wins; with three bursts still playing, a fourth request adds a fourth
// entry. The reference points into the vector and a later growth can invalidate it, so callers use
// it at once and don't keep it.
ParticleManager::Burst& ParticleManager::TakeFromPool(std::vector<Burst>& pool,
                                                      const Template& make, const char* name) {
    InitializePools();
    for (Burst& b : pool) {
        if (!b.ps->isPlaying()) return b;
    }
    pool.push_back(MakeBurst(make, name));
    return pool.back();
}

void ParticleManager::PlayDestroyParticle(engine::Vector3 pos) {
    Burst& b = TakeFromPool(destroyParticles, destroyTemplate, "DestroyBurst");
    b.trans->SetPosition(pos + padding);
    b.ps->Play();
}

void ParticleManager::PlayDestroyParticle(engine::Vector3 pos, engine::Color color) {
    Burst& b = TakeFromPool(destroyParticles, destroyTemplate, "DestroyBurst");
    b.ps->startColor = color;
    // The end colour differs only in its zero alpha, so the burst fades out without changing hue.
    b.ps->endColor = engine::Color(color.r, color.g, color.b, 0.0f);
    b.trans->SetPosition(pos + padding);
    b.ps->Play();
}

void ParticleManager::PlayExplosionParticle(engine::Vector3 pos) {
    Burst& b = TakeFromPool(explosionParticles, explosionTemplate, "ExplosionBurst");
    b.trans->SetPosition(pos + padding);
    b.ps->Play();
}

void ParticleManager::PlayFireworks(engine::Vector3 pos) {
    StartRoutine(Fireworks(pos));
}

// One system is moved and replayed six times. The waits grow from 0.4 to 0.9 seconds, 3.9 seconds
// in total.
engine::Routine ParticleManager::Fireworks(engine::Vector3 pos) {
    engine::ParticleSystem* ps = fireworksTemplate ? fireworksTemplate(transform()) : nullptr;
    if (ps == nullptr) {
        ps = engine::GameObject::Create("Fireworks", transform())
                 ->AddComponent<engine::ParticleSystem>();
    }
    for (int i = 0; i < 6; ++i) {
        const float x = engine::Random::Range(-2.5f, 2.5f);
        const float z = engine::Random::Range(3.0f, 7.0f);
        ps->transform()->SetPosition(pos + engine::Vector3(x, 0.0f, z));
        ps->Play();
        if (gm != nullptr) {
            gm->events.Push(
                {.type = BoardEventType::Firework, .position = ps->transform()->position()});
        }
        co_await engine::WaitSeconds(static_cast<float>(i + 4) * 0.1f);
        ps->Stop();
        co_await engine::NextFrame();
    }
}

void ParticleManager::LaunchGameIntro(std::function<void()> callback) {
    StartRoutine(GameIntro(std::move(callback)));
}

engine::Routine ParticleManager::GameIntro(std::function<void()> callback) {
    while (gm->presenter->ConsentShowing())
        co_await engine::NextFrame();
    const int tracks = static_cast<int>(gm->_Paths.size());
    introRunning = true;
    introTrails.clear();
    // -1 marks a trail as still running; the loop below relies on it to count each trail once.
    introStoppedAt.assign(static_cast<size_t>(tracks), -1.0f);
    std::vector<engine::ParticleSystem*> systems;
    for (int p = 0; p < tracks; ++p) {
        engine::ParticleSystem* ps = trailTemplate ? trailTemplate(transform()) : nullptr;
        engine::GameObject* trail =
            ps != nullptr
                ? ps->gameObject()
                : engine::GameObject::Create("IntroTrail_" + std::to_string(p), transform());
        const auto start = gm->_Paths[p].GetPointAtDistance(0.0f);
        trail->transform()->SetPosition(engine::Vector3(start.x, start.y, start.z) + padding);
        if (ps != nullptr) ps->Play();
        introTrails.push_back(trail);
        // A null is stored as well, to keep this list in step with introTrails and the track
        // numbers.
        systems.push_back(ps);
    }
    float d = 0.0f;
    int stoppedCount = 0;
    int served = 0;
    while (stoppedCount < tracks) {
        // The distance is shared and grows every frame, but only one track is served per frame.
        // With two tracks each trail moves every second frame, in steps twice as long, and still
        // keeps to trailSpeed.
        d += trailSpeed * engine::Time::deltaTime();
        const int p = served % tracks;
        served += 1;
        const engine::VertexPath& path = gm->_Paths[p];
        if (d < path.Length() - 0.3f) {
            const auto q = path.GetPointAtDistance(d);
            const engine::Vector3 at = engine::Vector3(q.x, q.y, q.z) + padding;
            if (systems[p] != nullptr) {
                systems[p]->Move(at);
            } else {
                introTrails[p]->transform()->SetPosition(at);
            }
        } else if (introStoppedAt[p] < 0.0f) {
            introStoppedAt[p] = d;
            if (systems[p] != nullptr) systems[p]->Stop();
            stoppedCount += 1;
        }
        // No wait follows the last stop, so the callback runs in that same frame. With no tracks
        // the loop is skipped and the callback runs at once.
        if (stoppedCount < tracks) co_await engine::NextFrame();
    }
    if (callback) callback();
    // Play has already begun here; introRunning stays true until the trails are removed.
    co_await engine::WaitSeconds(2.0f);
    for (engine::GameObject* t : introTrails)
        engine::Destroy(t);
    introTrails.clear();
    introRunning = false;
}

}  // namespace pellix
