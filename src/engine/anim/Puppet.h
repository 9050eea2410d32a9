#pragma once
// Layered 2-D puppets: a rig of picture parts with pivots and parents, clips of keyframed offset,
// turn and squash/stretch per part, an animator that plays named states with flags and blends,
// and two drawers (PuppetRenderer in the world for the board, PuppetGraphic on the UI canvas for
// the menus, both in engine/anim/PuppetDrawers.h).
//
//   auto model = engine::anim::LoadPuppetFromFiles(
//       [](std::string_view n) { return engine::Assets::Read("animals/elephant/" + std::string(n));
//       }, 2, &why);                                                    // null and a reason on
//       failure
//   engine::anim::Animator animator(model);
//   animator.SetBool("Idle", true);
//   animator.Play("Elephant Kick", 0, 0.2f);                         // state, layer, normalised
//   time every frame: animator.Update(dt); puppetRenderer->animator = &animator;
//
// Canvas coordinates are the rig's: 1x pixels, y down, turns in degrees clockwise on screen.
// Evaluating a pose never allocates: poses are fixed-size arrays sized when the rig is read.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace pellix::engine::anim {

enum class Channel : uint8_t { X, Y, Rot, ScaleX, ScaleY };
inline constexpr int kChannels = 5;

// What a rig may hold at most; a rig beyond them is refused.
inline constexpr int kMaxParts = 64;
inline constexpr int kMaxClips = 64;
inline constexpr int kMaxKeys = 4096;  // per track
inline constexpr int kMaxTransitions = 256;
// What a model's pictures may hold at most, per density step (x2 per side at 2x): one picture's
// side, and all the pictures' pixels together (the largest animal uses about a twentieth).
inline constexpr int kMaxPictureSide = 1024;
inline constexpr uint64_t kMaxModelPixels = uint64_t{2} << 20;

struct Part {
    std::string name;
    int parent = -1;     // index into Rig::parts (always an earlier part), -1: the root
    std::string image;   // picture name inside the model's folder ("body"); empty: none
    float rect[4] = {};  // where the picture sits on the canvas: x, y, w, h (1x pixels)
    Vector2 pivot;       // canvas point the part turns and scales about (1x pixels)
};

struct Track {
    int part = -1;  // -1: the root (the whole model)
    Channel channel = Channel::X;
    bool smooth = false;               // smoothstep between keys instead of straight lines
    std::vector<float> times, values;  // keys, times ascending, seconds
};

struct Clip {
    std::string name;  // "Elephant Idle"
    float length = 1;  // seconds (> 0)
    bool loop = false;
    std::vector<Track> tracks;
};

struct Transition {
    int from = -1;     // clip index, -1: any state
    int to = -1;       // clip index
    std::string flag;  // empty: no flag condition
    bool value = true;
    bool atEnd = false;  // fires once a non-looping `from` has reached its end
    float blend = 0.1f;  // cross-fade, seconds
};

struct Rig {
    std::string animal;
    Vector2 canvas{400, 400};  // 1x pixels
    Vector2 origin;            // canvas point placed at the model's position (the feet)
    std::vector<Part> parts;   // draw order, back to front
    std::vector<Clip> clips;
    std::vector<Transition> transitions;
    int entry = -1;  // clip the animator starts in (-1: none, rest pose)

    // Reads a built rig.json (outside text: size, depth and every index and number checked).
    // nullopt and a reason in `why` when it cannot be used.
    static std::optional<Rig> Parse(std::string_view json, std::string* why);
    int FindClip(std::string_view name) const;  // -1 when absent
    int FindPart(std::string_view name) const;
};

// Local values of every part (x, y, rot, sx, sy), index 0 the root, then part i at i + 1.
struct Pose {
    std::vector<float> values;              // (parts + 1) * kChannels, sized once
    void Reset(const Rig& rig);             // rest pose (sizes it the first time)
    float Get(int part, Channel c) const {  // part -1: the root
        return values[size_t(part + 1) * kChannels + size_t(c)];
    }
};

// Samples `clip` at `time` seconds into `out` (channels without a track keep their rest value).
// Looping clips wrap, others hold their first and last keys.
void SampleClip(const Rig& rig, const Clip& clip, float time, Pose& out);
// out = a * (1 - w) + b * w, channel by channel (out may be a or b).
void BlendPoses(const Pose& a, const Pose& b, float w, Pose& out);
// Canvas-to-canvas map of every part in `pose` (parts may be listed before their parents):
// parent ∘ translate(pivot + offset) · rotate(rot) · scale(sx, sy) · translate(−pivot), the root's
// channels applied about the rig's origin. `out` holds rig.parts.size() entries.
void PartTransforms(const Rig& rig, const Pose& pose, Affine2D* out);

// A rig with its pictures: what a bundle or the package gives, shared by every drawer of it.
struct PuppetModel {
    Rig rig;
    std::vector<TexturePtr> textures;  // one per part, same order; null draws nothing
    int density = 1;                   // 1 or 2: pixels per 1x pixel of the pictures
};
using PuppetModelPtr = std::shared_ptr<const PuppetModel>;

// Reads "rig.json" and every part's "1x/<image>.png" (density 1) or "2x/<image>.png" (density 2)
// through `read` (the package, a bundle's entries). Null and a reason on a bad rig, a bad
// density or a missing or undecodable picture.
using PuppetFileReader = std::function<std::optional<std::string>(std::string_view name)>;
PuppetModelPtr LoadPuppetFromFiles(const PuppetFileReader& read, int density, std::string* why);

class Animator {
public:
    explicit Animator(PuppetModelPtr model);

    // Plays a state (clip name) on `layer` (0 only for now) from `normalizedTime` (0..1), with
    // the cross-fade of `blend` seconds from what was showing (0: cut). Playing the state already
    // playing starts it again. Unknown names and layers are ignored and return false.
    bool Play(std::string_view state, int layer = 0, float normalizedTime = 0, float blend = 0.1f);
    // Flags the rig's transitions read; unknown flags read false. Setting a flag some transition
    // reads never allocates.
    void SetBool(std::string_view flag, bool value);
    bool GetBool(std::string_view flag) const;
    // Advances the states, then takes the first listed transition that fires (one per Update; a
    // transition into the state already playing is passed over), then evaluates the pose.
    void Update(float dt);

    std::string_view CurrentState() const;  // empty without a state
    // Of the current state: loops grow past 1 (1.5 = one and a half loops), others stop at 1.
    float NormalizedTime() const;
    bool InTransition() const { return blendLeft_ > 0; }
    const Pose& pose() const { return pose_; }
    const PuppetModelPtr& model() const { return model_; }

private:
    void StartState(int clip, double time, float blend);
    void Evaluate();
    double ClipTime(int clip, double time) const;

    PuppetModelPtr model_;
    std::map<std::string, bool, std::less<>> flags_;
    int current_ = -1, previous_ = -1;  // previous_ -1 with a blend running: fade from frozen_
    double time_ = 0, previousTime_ = 0;
    float blendLeft_ = 0, blendLength_ = 0;
    Pose pose_, scratchA_, scratchB_, frozen_;
};

}  // namespace pellix::engine::anim
