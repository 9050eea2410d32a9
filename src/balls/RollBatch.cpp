#include "balls/RollBatch.h"

#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/ChainContext.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Transform.h"

namespace pellix {

void RollBatch::Open() {
    if (!enabled) return;
    count_ = 0;
    open_ = true;
}

void RollBatch::Settle(Ball* ball) {
    if (ball->rollSlot < 0) return;
    balls_[ball->rollSlot] = nullptr;
    ball->rollSlot = -1;
    ball->Spin();
}

void RollBatch::Flush() {
    Ball* group[kLanes];
    int n = 0;
    for (int i = 0; i < count_; ++i) {
        if (balls_[i] != nullptr) group[n++] = balls_[i];
    }
    count_ = 0;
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
        const float qy = 0.0f * s;
        const float qz = az[i] * s;
        const float qw = hc[i];
        const float px = qw * rx[i] + qx * rw[i] + qy * rz[i] - qz * ry[i];
        const float py = qw * ry[i] + qy * rw[i] + qz * rx[i] - qx * rz[i];
        const float pz = qw * rz[i] + qz * rw[i] + qx * ry[i] - qy * rx[i];
        const float pw = qw * rw[i] - qx * rx[i] - qy * ry[i] - qz * rz[i];
        const float k = 1.5f - 0.5f * (px * px + py * py + pz * pz + pw * pw);
        ox[i] = px * k;
        oy[i] = py * k;
        oz[i] = pz * k;
        ow[i] = pw * k;
    }
    std::size_t batched = 0;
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
    batched_ += batched;
}

}  // namespace pellix
