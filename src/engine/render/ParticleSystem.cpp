/*
 * Simulates and draws a fixed pool of particles whose live entries are packed at the front.
 * Simulate first emits what the rate and the cycle's burst call for, then ages and moves every
 * live particle, including those just born. Draw reads the same packed range and derives size and
 * colour from each particle's age. Emission and ageing are separate, so a stopped system still
 * plays out its remaining particles.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace pellix::engine {

namespace {
// A soft white dot shared by every system without a sprite.
SpritePtr DefaultDot() {
    // Built on the first call and then kept, so later calls only copy the shared pointer.
    static SpritePtr dot = [] {
        const int n = 32;
        std::vector<uint8_t> px(size_t(n) * n * 4);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                // In the corners d reaches about 1.37; the clamp makes them transparent and keeps
                // the base of pow from going negative.
                const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                uint8_t* p = &px[(size_t(y) * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(255 * std::pow(a, 0.8f));
            }
        }
        return Sprite::Create(Texture::FromPixels(n, n, px.data()), 100);
    }();
    return dot;
}
}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1. A
// zero state would stay zero forever, which is why SetSeed replaces 0 with 1.
float ParticleSystem::Random01() {
    // xorshift32: cheap, seedable, and independent of the game's random stream.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ >> 8) / float(1 << 24);
}

void ParticleSystem::EnsurePool() {
    const size_t want = size_t(std::max(maxParticles, 0));
    if (pool_.size() != want) {
        pool_.resize(want);
        // A smaller pool cuts off the particles at its end, so the live count must shrink with it.
        alive_ = std::min(alive_, int(want));
    }
}

void ParticleSystem::Awake() {
    EnsurePool();
    if (playOnAwake) Play();
}

// Restarts the cycle and fires its burst at once; particles still alive from an earlier run are
// kept.
void ParticleSystem::Play() {
    EnsurePool();
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    alive_ = 0;
}

void ParticleSystem::Move(const Vector3& worldPosition) {
    if (gameObject()) transform()->SetPosition(worldPosition);
}

void ParticleSystem::Spawn() {
    if (alive_ >= int(pool_.size())) return;
    // The slot may hold a dead particle's data, so every field is set again below.
    Particle& p = pool_[size_t(alive_++)];
    const Vector3 origin = gameObject() ? transform()->position() : Vector3{};
    const Vector3 fwd = gameObject() ? transform()->forward() : Vector3::forward();
    Vector3 flatFwd{fwd.x, 0, fwd.z};
    // Looking straight up or down leaves no x-z direction to normalize, so a default one is used.
    flatFwd = flatFwd.sqrMagnitude() > 1e-6f ? flatFwd.normalized() : Vector3::forward();
    const Vector3 flatRight{flatFwd.z, 0, -flatFwd.x};
    Vector3 pos{0, 0, 0}, dir = flatFwd;
    switch (shape) {
        case Shape::Point: {
            const float a = Range(0, 2 * Mathf::PI);
            dir = flatRight * std::cos(a) + flatFwd * std::sin(a);
            break;
        }
        case Shape::Circle: {
            const float a = Range(0, arc * Mathf::Deg2Rad);
            dir = flatRight * std::cos(a) + flatFwd * std::sin(a);
            // The square root spreads particles evenly over the area: a draw of 0.25 gives half
            // the radius, and that inner disc holds a quarter of the area.
            const float r = emitFromEdge ? radius : radius * std::sqrt(Random01());
            pos = dir * r;
            break;
        }
        case Shape::Cone: {
            const float a = Range(-coneAngle, coneAngle) * Mathf::Deg2Rad;
            dir = flatFwd * std::cos(a) + flatRight * std::sin(a);
            pos = flatRight * Range(-radius, radius);
            break;
        }
        case Shape::Box: {
            pos = flatRight * Range(-0.5f, 0.5f) * boxSize.x +
                  flatFwd * Range(-0.5f, 0.5f) * boxSize.z;
            break;
        }
    }
    p.position = worldSpace ? origin + pos : pos;
    p.velocity = dir * Range(startSpeedMin, startSpeedMax);
    p.age = 0;
    // The lower limit keeps age / lifetime in Draw from dividing by zero.
    p.lifetime = std::max(0.01f, Range(startLifetimeMin, startLifetimeMax));
    p.size = Range(startSizeMin, startSizeMax);
    p.rotation = Range(-startRotationMax, startRotationMax);
}

void ParticleSystem::Emit(int n) {
    EnsurePool();
    for (int i = 0; i < n; ++i)
        Spawn();
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    EnsurePool();
    if (playing_) {
        time_ += dt;
        if (rateOverTime > 0) {
            // Carries the fraction between frames: at 10 per second and dt = 0.016 the debt grows
            // by 0.16, so the seventh frame reaches 1.12, emits one and keeps 0.12.
            emitDebt_ += rateOverTime * dt;
            const int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
        }
        if (time_ >= duration) {
            if (looping) {
                // Keeps the overshoot so cycles don't drift: with duration 1, a time of 1.02
                // becomes 0.02. A step spanning several cycles still fires one burst.
                time_ = std::fmod(time_, std::max(duration, 1e-3f));
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    // With drag 2 and dt = 0.1 the speed is scaled by 0.8; the floor at 0 stops a long frame from
    // reversing it.
    const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (int i = 0; i < alive_;) {
        Particle& p = pool_[size_t(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Swap-remove keeps the live ones packed at the front.
            p = pool_[size_t(--alive_)];
            // i stays put, because the particle moved into this slot has not been advanced yet.
            continue;
        }
        p.velocity = (p.velocity + acceleration * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += angularVelocity * dt;
        ++i;
    }
}

void ParticleSystem::Draw(RenderContext& ctx) {
    if (!ctx.renderer || !ctx.camera || alive_ == 0) return;
    const SpritePtr& s = sprite ? sprite : DefaultDot();
    if (!s || !s->texture) return;
    const float upp = ctx.camera->WorldUnitsPerPixel();
    if (upp <= 0) return;
    // World-space particles already include the emitter's position from birth; local ones get its
    // current position here, so they follow it.
    const Vector3 origin = worldSpace || !gameObject() ? Vector3{} : transform()->position();
    for (int i = 0; i < alive_; ++i) {
        const Particle& p = pool_[size_t(i)];
        const float t = p.age / p.lifetime;
        const float size = p.size * sizeOverLifetime.Evaluate(t) / upp;
        // Anything that passes rounds to at least one pixel below.
        if (size < 0.5f) continue;
        const Color c =
            colorOverLifetime ? Color::LerpUnclamped(startColor, endColor, t) : startColor;
        if (c.a <= 0) continue;
        const Vector2 px = ctx.ToPixel(origin + p.position);
        // Whole-pixel sizes share one filtered copy per size on the software renderer.
        const float d = std::round(size);
        ctx.renderer->DrawSprite(s->texture.get(), s->x, s->y, s->width, s->height, px.x, px.y, d,
                                 d, p.rotation, c.r, c.g, c.b, c.a, false, false,
                                 additive ? BlendMode::Additive : BlendMode::Alpha);
    }
}

}  // namespace pellix::engine
