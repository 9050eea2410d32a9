#pragma once
// Layered 2-D puppets: a rig of picture parts with pivots and parents, clips of keyframed offset,
// turn and squash/stretch per part, an animator that plays named states with flags and blends,
// and two drawers (one in the world for the board, one on the UI canvas for the menus).
//
//   auto rig = engine::anim::Rig::Parse(jsonText, &why);          // the built rig.json
//   auto model = std::make_shared<engine::anim::PuppetModel>(rig, textures);
//   engine::anim::Animator animator(model->rig);
//   animator.SetBool("Idle", true);
//   animator.Play("Elephant Kick", 0, 0.2f);                         // state, layer, normalised time
//   every frame: animator.Update(dt); renderer->pose = animator.pose();
//
// Evaluating a pose never allocates: poses are fixed-size arrays sized when the rig is read.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"

namespace pellix::engine::anim {

enum class Channel : uint8_t { X, Y, Rot, ScaleX, ScaleY };
inline constexpr int kChannels = 5;

struct Part {
    std::string name;
    int parent = -1;          // index into Rig::parts, -1: child of the root
    std::string image;        // picture name inside the model's folder ("body")
    float rect[4] = {};       // where the picture sits on the canvas: x, y, w, h (1x pixels)
    Vector2 pivot;            // canvas point the part turns and scales about (1x pixels)
};

struct Track {
    int part = -1;            // -1: the root (the whole model)
    Channel channel = Channel::X;
    bool smooth = false;      // smoothstep between keys instead of straight lines
    std::vector<float> times, values;  // keys, times ascending, seconds
};

struct Clip {
    std::string name;         // "Elephant Idle"
    float length = 1;         // seconds (> 0)
    bool loop = false;
    std::vector<Track> tracks;
};

struct Transition {
    int from = -1;            // clip index, -1: any state
    int to = -1;              // clip index
    std::string flag;         // empty: fires at the end of a non-looping `from` (atEnd)
    bool value = true;
    bool atEnd = false;
    float blend = 0.1f;       // cross-fade, seconds
};

struct Rig {
    std::string animal;
    Vector2 canvas{400, 400};  // 1x pixels
    Vector2 origin;            // canvas point placed at the model's position
    std::vector<Part> parts;   // draw order, back to front
    std::vector<Clip> clips;
    std::vector<Transition> transitions;
    int entry = -1;            // clip the animator starts in

    // Reads a built rig.json (outside text: size, depth and every index checked). nullopt and a
    // reason in `why` when it cannot be used.
    static std::optional<Rig> Parse(std::string_view json, std::string* why);
    int FindClip(std::string_view name) const;  // -1 when absent
    int FindPart(std::string_view name) const;
};

// Local values of every part (x, y, rot, sx, sy), index 0 the root, then part i at i + 1.
struct Pose {
    std::vector<float> values;  // (parts + 1) * kChannels, sized once
    void Reset(const Rig& rig);  // rest pose
};

// Samples `clip` at `time` seconds into `out` (channels without a track keep their rest value).
void SampleClip(const Rig& rig, const Clip& clip, float time, Pose& out);
// out = a * (1 - w) + b * w, channel by channel.
void BlendPoses(const Pose& a, const Pose& b, float w, Pose& out);

// A rig with its pictures: what a bundle or the package gives, shared by every drawer of it.
struct PuppetModel {
    Rig rig;
    std::vector<TexturePtr> textures;  // one per part, same order; null draws nothing
    int density = 1;                   // 1 or 2: pixels per 1x pixel of the pictures
};
using PuppetModelPtr = std::shared_ptr<const PuppetModel>;

class Animator {
public:
    explicit Animator(PuppetModelPtr model);

    // Plays a state (clip name) on `layer` (0 only for now) from `normalizedTime` (0..1), with
    // the cross-fade of `blend` seconds from what was playing (0: cut). Unknown names are ignored
    // and return false.
    bool Play(std::string_view state, int layer = 0, float normalizedTime = 0, float blend = 0.1f);
    void SetBool(std::string_view flag, bool value);  // transitions reading it fire on Update
    bool GetBool(std::string_view flag) const;
    void Update(float dt);

    std::string_view CurrentState() const;
    float NormalizedTime() const;  // of the current state (grows past 1 for loops: 1.5 = 1.5 loops)
    const Pose& pose() const { return pose_; }
    const PuppetModelPtr& model() const { return model_; }

private:
    PuppetModelPtr model_;
    std::map<std::string, bool, std::less<>> flags_;
    int current_ = -1, previous_ = -1;
    float time_ = 0, previousTime_ = 0, blendLeft_ = 0, blendLength_ = 0;
    Pose pose_, scratchA_, scratchB_;
};

}  // namespace pellix::engine::anim
