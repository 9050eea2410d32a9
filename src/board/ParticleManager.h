#pragma once
// Board effects: pooled bursts for destroyed balls and explosions, the intro trail that runs
// along every track before play starts, and the fireworks of a win.
#include <functional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class GameManager;

class ParticleManager : public engine::Behaviour {
public:
    GameManager* gm = nullptr;
    engine::Vector3 padding{0.0f, -0.1f, 0.0f};
    float trailSpeed = 30.0f;  // world units per second along the tracks

    // One pooled burst: its placement and its particle system.
    struct Burst {
        engine::Transform* trans = nullptr;
        engine::ParticleSystem* ps = nullptr;
    };
    // Both pools only grow: a burst is reused once its system has stopped playing.
    std::vector<Burst> destroyParticles;    // 3 made at start
    std::vector<Burst> explosionParticles;  // 1 made at start
    static constexpr int kDestroyPoolStart = 3;
    static constexpr int kExplosionPoolStart = 1;

    // The effect templates: each makes one effect object under `parent` and returns its system.
    // Left empty (headless runs, tests), a plain particle system stands in.
    using Template = std::function<engine::ParticleSystem*(engine::Transform* parent)>;
    Template destroyTemplate;
    Template explosionTemplate;
    Template trailTemplate;
    Template fireworksTemplate;

    // Intro bookkeeping, read by tests: the trail objects (removed 2 s after play starts) and
    // the shared distance at which each trail stopped (-1 while running).
    std::vector<engine::GameObject*> introTrails;
    std::vector<float> introStoppedAt;
    bool introRunning = false;

    void Start() override;
    // Makes the starting entries of both pools (Start does it; safe to call again).
    void InitializePools();

    // Runs the intro trails and calls `callback` when every trail has reached its exit.
    void LaunchGameIntro(std::function<void()> callback);
    // A destroyed ball; the burst takes the ball's colour when one is given.
    void PlayDestroyParticle(engine::Vector3 pos);
    void PlayDestroyParticle(engine::Vector3 pos, engine::Color color);
    void PlayExplosionParticle(engine::Vector3 pos);
    // Six bursts around `pos` over about a second and a half (the win).
    void PlayFireworks(engine::Vector3 pos);

private:
    engine::Routine GameIntro(std::function<void()> callback);
    engine::Routine Fireworks(engine::Vector3 pos);
    Burst MakeBurst(const Template& make, const char* name);
    Burst& TakeFromPool(std::vector<Burst>& pool, const Template& make, const char* name);
    bool poolsReady_ = false;
};

}  // namespace pellix
