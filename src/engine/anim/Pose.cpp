/*
 * Computes what a puppet looks like at one moment. SampleClip starts from the rest pose and
 * overwrites the channels its tracks animate, BlendPoses mixes two such poses, and PartTransforms
 * turns the result into one canvas map per part. The values lie in one flat array, five per part
 * with the root first, and all of the functions rely on that layout.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Puppet.h"

namespace pellix::engine::anim {

namespace {

// In the order of Channel: no offset, no turn, scale 1.
constexpr float kRest[kChannels] = {0, 0, 0, 1, 1};

// Needs at least one key. Times outside the keys hold the end values, so below them `hi` lies
// between 1 and n - 1. Smooth easing turns a fraction of 0.25 into about 0.156.
float SampleTrack(const Track& t, float time) {
    const size_t n = t.times.size();
    if (time <= t.times[0]) return t.values[0];
    if (time >= t.times[n - 1]) return t.values[n - 1];
    // First key after `time`; keys are strictly ascending, so the span is never empty.
    const size_t hi =
        size_t(std::upper_bound(t.times.begin(), t.times.end(), time) - t.times.begin());
    const size_t lo = hi - 1;
    float f = (time - t.times[lo]) / (t.times[hi] - t.times[lo]);
    if (t.smooth) f = f * f * (3 - 2 * f);
    return t.values[lo] + (t.values[hi] - t.values[lo]) * f;
}

}  // namespace

void Pose::Reset(const Rig& rig) {
    const size_t n = (rig.parts.size() + 1) * kChannels;
    if (values.size() != n) values.resize(n);
    for (size_t i = 0; i < n; ++i)
        values[i] = kRest[i % kChannels];
}

void SampleClip(const Rig& rig, const Clip& clip, float time, Pose& out) {
    out.Reset(rig);
    if (!std::isfinite(time)) time = 0;
    if (clip.loop) {
        time = std::fmod(time, clip.length);
        // fmod keeps the sign: -0.25 s in a 1 s loop becomes 0.75 s.
        if (time < 0) time += clip.length;
    } else {
        time = std::clamp(time, 0.0f, clip.length);
    }
    for (const Track& t : clip.tracks) {
        if (t.times.empty() || t.part < -1 || t.part >= int(rig.parts.size())) continue;
        // The root's part -1 lands in slot 0; the turn of part 2 is value 3 * 5 + 2 = 17.
        out.values[size_t(t.part + 1) * kChannels + size_t(t.channel)] = SampleTrack(t, time);
    }
}

void BlendPoses(const Pose& a, const Pose& b, float w, Pose& out) {
    const size_t n = std::min(a.values.size(), b.values.size());
    if (out.values.size() != n) out.values.resize(n);
    const float wa = 1 - w;
    for (size_t i = 0; i < n; ++i)
        out.values[i] = a.values[i] * wa + b.values[i] * w;
}

void PartTransforms(const Rig& rig, const Pose& pose, Affine2D* out) {
    const size_t need = (rig.parts.size() + 1) * kChannels;
    auto local = [&](int index, Vector2 pivot) {
        if (pose.values.size() < need) {
            return Affine2D{};
        }
        const float* v = &pose.values[size_t(index + 1) * kChannels];
        const Affine2D trs = Affine2D::TRS(pivot + Vector2{v[0], v[1]}, v[2], {v[3], v[4]});
        return trs * Affine2D{1, 0, 0, 1, -pivot.x, -pivot.y};
    };
    const Affine2D root = local(-1, rig.origin);
    // Parts are in draw order, not parent order: each part's chain of not yet placed ancestors
    // is placed top down first. Fixed-size bookkeeping, so this never allocates.
    const int n = int(std::min(rig.parts.size(), size_t(kMaxParts)));
    bool done[kMaxParts] = {};
    int chain[kMaxParts];
    for (int i = 0; i < n; ++i) {
        int len = 0;
        // If part 0 hangs from part 1, the chain is 0, 1 and is emptied from the back, so 1 is
        // placed first. The length limit ends the walk even if the parents form a loop.
        for (int j = i; j >= 0 && j < n && !done[j] && len < n; j = rig.parts[size_t(j)].parent)
            chain[len++] = j;
        while (len > 0) {
            const int k = chain[--len];
            if (done[k]) continue;
            const int parent = rig.parts[size_t(k)].parent;
            const bool placed = parent >= 0 && parent < n && done[parent];
            out[k] = (placed ? out[parent] : root) * local(k, rig.parts[size_t(k)].pivot);
            done[k] = true;
        }
    }
    // Parts beyond the bookkeeping arrays hang directly from the root.
    for (size_t i = size_t(n); i < rig.parts.size(); ++i)
        out[i] = root * local(int(i), rig.parts[i].pivot);
}

}  // namespace pellix::engine::anim
