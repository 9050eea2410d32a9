#include "balls/RollBatch.h"

#include <bit>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/ChainContext.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Transform.h"

namespace pellix {

void RollBatch::Open() {
    if (!enabled) return;
    count_ = 0;
    holes_ = 0;
    open_ = true;
}

void RollBatch::Settle(Ball* ball) {
    if (ball->rollSlot < 0) return;
    balls_[ball->rollSlot] = nullptr;
    ++holes_;
    ball->rollSlot = -1;
    ball->Spin();
}

void RollBatch::Flush() {
    const int gathered = count_;
    count_ = 0;
    Ball** group = balls_;
    int n = gathered;
    Ball* packed[kLanes];
    if (holes_ > 0) {
        // Some were rolled early: the rest close up.
        holes_ = 0;
        n = 0;
        for (int i = 0; i < gathered; ++i) {
            if (balls_[i] != nullptr) packed[n++] = balls_[i];
        }
        group = packed;
    }
    if (n == 0) return;
    // The unused lanes compute on the first ball's values and are never written back.
    for (int i = n; i < kLanes; ++i)
        group[i] = group[0];
    RollLanes(group, n);
}

void RollBatch::Finish() {
    open_ = false;
    Flush();
}

// Ball::Spin's arithmetic, operation for operation in the same order (so the same roundings),
// written as loops over the lanes the compiler turns into vector code.
// `balls` has a ball in every lane; the first `n` are rolled.
void RollBatch::RollLanes(Ball* const* balls, int n) {
    constexpr int L = kLanes;
    // Every ball here rolls on this batch's board, so they share one diameter.
    const float diameter = balls[0]->chain->_BallPool->ballDiameter;
    alignas(32) float vx[L], vz[L], rx[L], ry[L], rz[L], rw[L];
#if defined(__SSE2__)
    // Four balls' velocities (each read with the word after it, never used) and orientations
    // at a time, turned from a ball a register into a field a register.
    static_assert(offsetof(Ball, velocity) + 4 * sizeof(float) <= sizeof(Ball));
    static_assert(sizeof(engine::Quaternion) == 4 * sizeof(float));
    for (int g = 0; g < L; g += 4) {
        Ball* const* b = balls + g;
        __m128 v0 = _mm_loadu_ps(&b[0]->velocity.x), v1 = _mm_loadu_ps(&b[1]->velocity.x);
        __m128 v2 = _mm_loadu_ps(&b[2]->velocity.x), v3 = _mm_loadu_ps(&b[3]->velocity.x);
        _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
        _mm_store_ps(vx + g, v0);
        _mm_store_ps(vz + g, v2);
        __m128 r0 = _mm_loadu_ps(&b[0]->trans->localRotation().x);
        __m128 r1 = _mm_loadu_ps(&b[1]->trans->localRotation().x);
        __m128 r2 = _mm_loadu_ps(&b[2]->trans->localRotation().x);
        __m128 r3 = _mm_loadu_ps(&b[3]->trans->localRotation().x);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(rx + g, r0);
        _mm_store_ps(ry + g, r1);
        _mm_store_ps(rz + g, r2);
        _mm_store_ps(rw + g, r3);
    }
#else
    for (int i = 0; i < L; ++i) {
        const Ball* b = balls[i];
        vx[i] = b->velocity.x;
        vz[i] = b->velocity.z;
        const engine::Quaternion& r = b->trans->localRotation();
        rx[i] = r.x;
        ry[i] = r.y;
        rz[i] = r.z;
        rw[i] = r.w;
    }
#endif
    // In stages, so that the processor works on many balls' chains at once rather than on one
    // long chain of a few balls at a time.
    alignas(32) float ax[L], az[L], xs[L], hs[L], hc[L], ox[L], oy[L], oz[L], ow[L];
    for (int i = 0; i < L; ++i) {
        const float sq = vx[i] * vx[i] + vz[i] * vz[i];
        const float inv = 1.0f / std::sqrt(sq);
        ax[i] = -vz[i] * inv;
        az[i] = vx[i] * inv;
        xs[i] = sq * inv * diameter * 3.1415927f;
    }
    for (int i = 0; i < L; ++i) {
        const float x = xs[i];
        const float x2 = x * x;
        const float turn =
            x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f))));
        const float half = -0.5f * turn;
        const float h2 = half * half;
        hs[i] = half * (1.0f + h2 * (-1.0f / 6.0f + h2 * (1.0f / 120.0f + h2 * (-1.0f / 5040.0f))));
        hc[i] = 1.0f +
                h2 * (-0.5f + h2 * (1.0f / 24.0f + h2 * (-1.0f / 720.0f + h2 * (1.0f / 40320.0f))));
    }
    for (int i = 0; i < L; ++i) {
        const float s = hs[i];
        const float qx = ax[i] * s;
        const float qz = az[i] * s;
        const float qw = hc[i];
        const float px = qw * rx[i] + qx * rw[i] - qz * ry[i];
        const float py = qw * ry[i] + qz * rx[i] - qx * rz[i];
        const float pz = qw * rz[i] + qz * rw[i] + qx * ry[i];
        const float pw = qw * rw[i] - qx * rx[i] - qz * rz[i];
        const float k = 1.5f - 0.5f * (px * px + py * py + pz * pz + pw * pw);
        ox[i] = px * k;
        oy[i] = py * k;
        oz[i] = pz * k;
        ow[i] = pw * k;
    }
    std::size_t batched = 0;
#if defined(__SSE2__)
    for (int g = 0; g < n; g += 4) {
        __m128 o0 = _mm_load_ps(ox + g), o1 = _mm_load_ps(oy + g);
        __m128 o2 = _mm_load_ps(oz + g), o3 = _mm_load_ps(ow + g);
        _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
        const __m128 out[4] = {o0, o1, o2, o3};
        const int tooFast = _mm_movemask_ps(_mm_cmpgt_ps(_mm_load_ps(xs + g), _mm_set1_ps(1.0f)));
        const int lanes = n - g < 4 ? n - g : 4;
        for (int j = 0; j < lanes; ++j) {
            const int i = g + j;
            Ball* b = balls[i];
            b->rollSlot = -1;
            if (tooFast & (1 << j)) {
                b->Spin();  // faster than any chain rolls: the ball's own code, with std::sin
                continue;
            }
            ++batched;
            b->rotationAxis = engine::Vector3(ax[i], 0.0f, az[i]);
            b->trans->SetLocalUnitRotation(std::bit_cast<engine::Quaternion>(out[j]));
        }
    }
#else
    for (int i = 0; i < n; ++i) {
        Ball* b = balls[i];
        b->rollSlot = -1;
        if (xs[i] > 1.0f) {
            b->Spin();  // faster than any chain rolls: the ball's own code, with std::sin
            continue;
        }
        ++batched;
        b->rotationAxis = engine::Vector3(ax[i], 0.0f, az[i]);
        b->trans->SetLocalUnitRotation(engine::Quaternion(ox[i], oy[i], oz[i], ow[i]));
    }
#endif
    batched_ += batched;
}

}  // namespace pellix
