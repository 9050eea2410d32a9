#pragma once
// Pooled particle effects (bursts, trails, sparks). Particles live in the world x-z plane as the
// top-down camera sees it; the pool is allocated once (maxParticles), so playing, emitting and
// moving never allocate. Shapes emit from the object's position: a point, a circle (or an arc of
// it) in x-z, a cone around the object's forward direction, or a box.
//
//   auto* ps = go->AddComponent<ParticleSystem>();
//   ps->shape = ParticleSystem::Shape::Circle;  ps->burstCount = 20;  ps->Play();
//   ps->Emit(10);  ps->Stop();
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {

class ParticleSystem : public Behaviour, public Renderable {
public:
    enum class Shape { Point, Circle, Cone, Box };

    ParticleSystem();
    ~ParticleSystem() override;

    // Main.
    float duration = 1;  // seconds of one emission cycle
    bool looping = false;
    bool playOnAwake = false;
    float startLifetimeMin = 0.6f, startLifetimeMax = 1.0f;
    float startSpeedMin = 1, startSpeedMax = 2;       // world units per second
    float startSizeMin = 0.15f, startSizeMax = 0.3f;  // world units
    float startRotationMax = 0;                       // degrees, random in [-max, max]
    float angularVelocity = 0;                        // degrees per second
    Color startColor = Color::white();
    Vector3 acceleration{0, 0, 0};  // world units per second², e.g. (0, 0, -2) to fall down-screen
    float drag = 0;                 // fraction of speed lost per second
    bool worldSpace = true;         // particles stay where they were born when the object moves
    int maxParticles = 64;

    // Emission: per second while playing, plus a burst at the start of each cycle.
    float rateOverTime = 0;
    int burstCount = 10;

    // Shape.
    Shape shape = Shape::Circle;
    float radius = 0.2f;        // Circle/Cone: where particles start (0 = at the centre)
    float arc = 360;            // Circle: degrees of the circle used, from the object's right
    float coneAngle = 25;       // Cone: half-angle around forward
    Vector3 boxSize{1, 0, 1};   // Box: extents in x-z
    bool emitFromEdge = false;  // Circle: on the rim instead of inside

    // Over lifetime (t = age / lifetime, 0-1).
    Curve sizeOverLifetime = Curve{{0, 1, 0, 0}, {1, 1, 0, 0}};
    Color endColor = Color(1, 1, 1, 0);  // colour lerps from startColor to this
    bool colorOverLifetime = true;

    SpritePtr sprite;  // default: a soft round dot
    bool additive = false;

    void Play();
    // Stops emitting; live particles finish unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Spawns n particles now (beyond the pool's free slots they are dropped).
    void Emit(int n);
    // Moves the emitter (world space particles stay put).
    void Move(const Vector3& worldPosition);
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || alive_ > 0; }
    int particleCount() const { return alive_; }
    // Makes runs repeatable.
    void SetSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

    // Advances by dt (Update does it with the frame time).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    void Draw(RenderContext& ctx) override;
    const Component* RenderComponent() const override { return this; }

private:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0, lifetime = 1;
        float size = 0.2f;
        float rotation = 0;
    };
    float Random01();
    float Range(float a, float b) { return a + (b - a) * Random01(); }
    void EnsurePool();
    void Spawn();

    std::vector<Particle> pool_;  // [0, alive_) are live
    int alive_ = 0;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace pellix::engine
