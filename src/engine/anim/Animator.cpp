/*
 * Plays a rig's clips as states and keeps one finished pose for the drawers. Play and Update pick
 * the state and move its clock, StartState sets up the cross-fade, and Evaluate then samples the
 * clips and mixes them into pose_. A fade starts either from the previous clip, which keeps
 * running, or from a frozen copy of the last pose. Without a model the playing methods do nothing.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Puppet.h"

namespace pellix::engine::anim {

Animator::Animator(PuppetModelPtr model) : model_(std::move(model)) {
    if (!model_) return;
    const Rig& rig = model_->rig;
    // Every flag a transition reads exists from the start, so setting one never allocates.
    for (const Transition& t : rig.transitions)
        if (!t.flag.empty()) flags_.emplace(t.flag, false);
    // Sizing all four poses here lets later copies and samples reuse their storage.
    pose_.Reset(rig);
    scratchA_.Reset(rig);
    scratchB_.Reset(rig);
    frozen_.Reset(rig);
    if (rig.entry >= 0 && size_t(rig.entry) < rig.clips.size()) current_ = rig.entry;
    Evaluate();
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime, float blend) {
    if (!model_ || layer != 0) return false;
    const int clip = model_->rig.FindClip(state);
    if (clip < 0) return false;
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    StartState(clip,
               double(std::clamp(normalizedTime, 0.0f, 1.0f)) * model_->rig.clips[clip].length,
               blend);
    Evaluate();
    return true;
}

// Leaves pose_ as it is, so the caller must run Evaluate afterwards. With a blend above 0 that
// first Evaluate has weight 0 and still shows the old picture.
void Animator::StartState(int clip, double time, float blend) {
    if (!std::isfinite(blend) || blend <= 0) {
        blendLeft_ = blendLength_ = 0;
        previous_ = -1;
    } else {
        if (blendLeft_ > 0 || current_ < 0) {
            // Cut into a running fade (or out of the rest pose): fade from what shows now, so
            // nothing jumps.
            frozen_.values = pose_.values;
            previous_ = -1;
        } else {
            previous_ = current_;
            previousTime_ = time_;
        }
        blendLeft_ = blendLength_ = blend;
    }
    current_ = clip;
    time_ = time;
}

void Animator::SetBool(std::string_view flag, bool value) {
    auto it = flags_.find(flag);
    if (it != flags_.end()) {
        it->second = value;
    } else {
        flags_.emplace(std::string(flag), value);
    }
}

bool Animator::GetBool(std::string_view flag) const {
    auto it = flags_.find(flag);
    return it != flags_.end() && it->second;
}

void Animator::Update(float dt) {
    if (!model_) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const Rig& rig = model_->rig;
    if (current_ >= 0) {
        const Clip& clip = rig.clips[size_t(current_)];
        time_ += dt;
        // Stopping exactly at the length is what lets the atEnd test below succeed.
        if (!clip.loop) time_ = std::min(time_, double(clip.length));
    }
    previousTime_ += dt;
    if (blendLeft_ > 0) {
        blendLeft_ -= dt;
        // Repeated float subtraction can leave a tiny remainder, which counts as finished.
        if (blendLeft_ <= 1e-6f) {
            blendLeft_ = 0;
            previous_ = -1;
        }
    }
    for (const Transition& t : rig.transitions) {
        if (t.to == current_ || (t.from >= 0 && t.from != current_)) continue;
        if (!t.flag.empty() && GetBool(t.flag) != t.value) continue;
        if (t.atEnd) {
            if (current_ < 0) continue;
            const Clip& clip = rig.clips[size_t(current_)];
            if (clip.loop || time_ < double(clip.length)) continue;
        }
        StartState(t.to, 0, t.blend);
        break;
    }
    Evaluate();
}

// Wraps in double before the result is narrowed to float, so a loop that has run for a long time
// still moves smoothly.
double Animator::ClipTime(int clip, double time) const {
    const Clip& c = model_->rig.clips[size_t(clip)];
    if (c.loop) return std::fmod(time, double(c.length));
    return std::min(time, double(c.length));
}

void Animator::Evaluate() {
    const Rig& rig = model_->rig;
    if (current_ < 0) {
        scratchB_.Reset(rig);
    } else {
        SampleClip(rig, rig.clips[size_t(current_)], float(ClipTime(current_, time_)), scratchB_);
    }
    if (blendLeft_ <= 0 || blendLength_ <= 0) {
        pose_.values = scratchB_.values;
        return;
    }
    const Pose* from = &frozen_;
    if (previous_ >= 0) {
        SampleClip(rig, rig.clips[size_t(previous_)], float(ClipTime(previous_, previousTime_)),
                   scratchA_);
        from = &scratchA_;
    }
    // The weight is the part of the fade already done: 0.075 s left of 0.1 s gives 0.25 of the new
    // clip.
    BlendPoses(*from, scratchB_, 1 - blendLeft_ / blendLength_, pose_);
}

std::string_view Animator::CurrentState() const {
    if (!model_ || current_ < 0) return {};
    return model_->rig.clips[size_t(current_)].name;
}

// A clip's length is the divisor; the rig reader refuses lengths that are not above 0.
float Animator::NormalizedTime() const {
    if (!model_ || current_ < 0) return 0;
    return float(time_ / double(model_->rig.clips[size_t(current_)].length));
}

}  // namespace pellix::engine::anim
