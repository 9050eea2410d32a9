// Reading a built rig.json. The file comes from a downloaded bundle, so nothing in it is trusted:
// every count is capped, every number must be finite and every name must resolve, and the first
// problem refuses the whole rig with a reason a log line can show.
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/Puppet.h"
#include "engine/io/JsonText.h"

namespace pellix::engine::anim {

namespace {

using Json = nlohmann::json;

// A rig nests seven deep (rig, clips, clip, tracks, track, keys, key); a few megabytes holds the
// largest rig the limits allow in practice.
constexpr JsonLimits kRigLimits{8, size_t{4} << 20};

// Carries the reason from any depth of the readers to the catch in Rig::Parse, so none of them has
// to return an error. It is not a std::exception and needs its own catch clause.
struct Refused {
    std::string why;
};

// Being noreturn, it lets callers use a value right after the check that refuses it.
[[noreturn]] void Refuse(std::string why) {
    throw Refused{std::move(why)};
}

// The limit of 1e7 is tested on the double, before narrowing, so the float can never overflow to
// infinity. `what` names the place in the rig and starts the reason.
float Number(const Json& v, const std::string& what) {
    if (!v.is_number()) Refuse(what + " is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e7) Refuse(what + " is not a finite number");
    return float(d);
}

// Null when the key is absent. The pointer leads into the parsed document and is valid only as
// long as that lives.
const Json* Member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// An optional text that is absent comes back empty, the same as one written as "". A required text
// may also be "", so callers that need a real name check for that themselves. A value of another
// type is refused even where the text is optional.
std::string Text(const Json& obj, const char* key, const std::string& what, bool required) {
    const Json* v = Member(obj, key);
    if (!v) {
        if (required) Refuse(what + " has no \"" + key + "\"");
        return {};
    }
    if (!v->is_string()) Refuse(what + " \"" + key + "\" is not text");
    return v->get<std::string>();
}

// Takes JSON true and false only; 0 or 1 is refused instead of being converted.
bool Flag(const Json& obj, const char* key, const std::string& what, bool fallback) {
    const Json* v = Member(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Refuse(what + " \"" + key + "\" is not true or false");
    return v->get<bool>();
}

// The size is checked before an element is read, so an oversized list is refused without building
// anything from it. The result refers into the document and is not a copy.
const Json& Array(const Json& obj, const char* key, const std::string& what, size_t maxSize) {
    const Json* v = Member(obj, key);
    if (!v || !v->is_array()) Refuse(what + " has no \"" + key + "\" list");
    if (v->size() > maxSize)
        Refuse(what + " has more than " + std::to_string(maxSize) + " \"" + key + "\"");
    return *v;
}

Vector2 Point(const Json& obj, const char* key, const std::string& what) {
    const Json* v = Member(obj, key);
    if (!v || !v->is_array() || v->size() != 2) Refuse(what + " \"" + key + "\" is not [x, y]");
    return {Number((*v)[0], what + " " + key), Number((*v)[1], what + " " + key)};
}

// Picture names become file names inside the model's folder: plain names only, so a rig cannot
// point a reader anywhere else.
bool IsPlainName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        // Dots and slashes are not in the set, so neither ".." nor a subfolder can get through.
        // The caller has already cut off a final ".png".
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Matches the exact spelling, and leaves `out` alone when it returns false.
bool ChannelByName(const std::string& s, Channel& out) {
    static const std::pair<const char*, Channel> kNames[] = {{"x", Channel::X},
                                                             {"y", Channel::Y},
                                                             {"rot", Channel::Rot},
                                                             {"sx", Channel::ScaleX},
                                                             {"sy", Channel::ScaleY}};
    for (const auto& [name, c] : kNames) {
        if (s == name) {
            out = c;
            return true;
        }
    }
    return false;
}

// Appends the parts in file order; a part's place in the list is the index that tracks, parents
// and textures use. Parent names wait in `parents` at the same index until the whole list is read,
// then become indices, and last the chains are checked for loops.
void ReadParts(const Json& root, Rig& rig) {
    const Json& parts = Array(root, "parts", "the rig", kMaxParts);
    if (parts.empty()) Refuse("the rig has no parts");
    std::vector<std::string> parents;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Json& p = parts[i];
        std::string what = "part " + std::to_string(i);
        if (!p.is_object()) Refuse(what + " is not an object");
        Part part;
        part.name = Text(p, "name", what, true);
        // From here on reasons name the part by its name instead of its number.
        what = "part \"" + part.name + "\"";
        // "root" stands for the whole model in parent and track entries, so a part of that name
        // could not be addressed.
        if (part.name.empty() || part.name == "root") Refuse(what + " has a reserved name");
        // Lookups return the first match, so a second part of the same name could never be
        // reached.
        if (rig.FindPart(part.name) >= 0) Refuse(what + " is listed twice");
        parents.push_back(Text(p, "parent", what, false));
        part.pivot = Point(p, "pivot", what);
        part.image = Text(p, "image", what, false);
        // The pipeline writes the picture's file name; the folder and extension are the loader's.
        if (part.image.size() > 4 && part.image.compare(part.image.size() - 4, 4, ".png") == 0)
            part.image.resize(part.image.size() - 4);
        // A part without a picture needs no rect: it draws nothing but can still move its
        // children.
        if (!part.image.empty()) {
            if (!IsPlainName(part.image)) Refuse(what + " has a bad image name");
            const Json* r = Member(p, "rect");
            if (!r || !r->is_array() || r->size() != 4)
                Refuse(what + " \"rect\" is not [x, y, w, h]");
            for (int k = 0; k < 4; ++k)
                part.rect[k] = Number((*r)[size_t(k)], what + " rect");
            if (!(part.rect[2] > 0 && part.rect[3] > 0)) Refuse(what + " rect has no area");
        }
        rig.parts.push_back(std::move(part));
    }
    // Parts are listed in draw order, so a parent may come after its children (a tail behind
    // the body); the chain of parents must still end at the root.
    const int n = int(rig.parts.size());
    for (int i = 0; i < n; ++i) {
        const std::string& parent = parents[size_t(i)];
        // Keeps the default parent of -1, which is the root.
        if (parent.empty() || parent == "root") continue;
        rig.parts[size_t(i)].parent = rig.FindPart(parent);
        if (rig.parts[size_t(i)].parent < 0)
            Refuse("part \"" + rig.parts[size_t(i)].name + "\" has no parent \"" + parent + "\"");
    }
    for (int i = 0; i < n; ++i) {
        int j = i, steps = 0;
        // A chain without a loop leaves the list after at most n steps. With two parts that name
        // each other, the walk is still on a part after 3 steps, more than n = 2, and the rig is
        // refused.
        while (j >= 0 && steps <= n) {
            j = rig.parts[size_t(j)].parent;
            ++steps;
        }
        if (j >= 0) Refuse("part \"" + rig.parts[size_t(i)].name + "\" is its own ancestor");
    }
}

// Resolves the part by name, so the rig's parts must be read before. "root" keeps the default
// index -1, and a missing ease means straight lines.
Track ReadTrack(const Json& t, const Rig& rig, const std::string& what) {
    if (!t.is_object()) Refuse(what + " is not an object");
    Track track;
    const std::string part = Text(t, "part", what, true);
    if (part != "root") {
        track.part = rig.FindPart(part);
        if (track.part < 0) Refuse(what + " names no part \"" + part + "\"");
    }
    if (!ChannelByName(Text(t, "channel", what, true), track.channel))
        Refuse(what + " has an unknown channel");
    const std::string ease = Text(t, "ease", what, false);
    if (ease == "smooth") {
        track.smooth = true;
    } else if (!ease.empty() && ease != "linear") {
        Refuse(what + " has an unknown ease \"" + ease + "\"");
    }
    const Json& keys = Array(t, "keys", what, kMaxKeys);
    // SampleTrack reads the first key without checking that there is one.
    if (keys.empty()) Refuse(what + " has no keys");
    track.times.reserve(keys.size());
    track.values.reserve(keys.size());
    for (const Json& k : keys) {
        if (!k.is_array() || k.size() != 2) Refuse(what + " has a key that is not [time, value]");
        const float time = Number(k[0], what + " key time");
        const float value = Number(k[1], what + " key value");
        if (time < 0) Refuse(what + " has a key before 0 s");
        // SampleTrack divides by the time between two keys, so equal times are refused too. The
        // comparison is on floats: 1 and 1.00000001 are the same time here.
        if (!track.times.empty() && time <= track.times.back())
            Refuse(what + " keys are not in ascending time");
        track.times.push_back(time);
        track.values.push_back(value);
    }
    return track;
}

// Runs after ReadParts, because tracks name parts and the track limit depends on their number. A
// clip's place in the list becomes its state index.
void ReadClips(const Json& root, Rig& rig) {
    const Json& clips = Array(root, "clips", "the rig", kMaxClips);
    for (size_t i = 0; i < clips.size(); ++i) {
        const Json& c = clips[i];
        std::string what = "clip " + std::to_string(i);
        if (!c.is_object()) Refuse(what + " is not an object");
        Clip clip;
        clip.name = Text(c, "name", what, true);
        what = "clip \"" + clip.name + "\"";
        // "*" means any state in a transition's "from".
        if (clip.name.empty() || clip.name == "*") Refuse(what + " has a reserved name");
        if (rig.FindClip(clip.name) >= 0) Refuse(what + " is listed twice");
        const Json* length = Member(c, "length");
        if (!length) Refuse(what + " has no length");
        clip.length = Number(*length, what + " length");
        // The length is a divisor when loops wrap and in NormalizedTime. Testing it after
        // narrowing also refuses a number so small that it becomes 0 as a float.
        if (!(clip.length > 0)) Refuse(what + " length is not above 0");
        clip.loop = Flag(c, "loop", what, false);
        // One track per channel for each part and the root: 10 parts allow 55.
        const size_t maxTracks = (rig.parts.size() + 1) * kChannels;
        const Json& tracks = Array(c, "tracks", what, maxTracks);
        std::set<std::pair<int, Channel>> seen;
        for (size_t k = 0; k < tracks.size(); ++k) {
            Track track = ReadTrack(tracks[k], rig, what + " track " + std::to_string(k));
            // Two tracks on one channel would write the same value of the pose, and the later
            // would silently win.
            if (!seen.insert({track.part, track.channel}).second)
                Refuse(what + " animates one channel twice (track " + std::to_string(k) + ")");
            clip.tracks.push_back(std::move(track));
        }
        rig.clips.push_back(std::move(clip));
    }
}

// Runs after ReadClips, since both ends are clip names. The list may be absent, but its order
// counts: Animator::Update takes the first transition that fires.
void ReadTransitions(const Json& root, Rig& rig) {
    if (!Member(root, "transitions")) return;
    const Json& list = Array(root, "transitions", "the rig", kMaxTransitions);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& t = list[i];
        const std::string what = "transition " + std::to_string(i);
        if (!t.is_object()) Refuse(what + " is not an object");
        Transition tr;
        const std::string from = Text(t, "from", what, true);
        // "*" keeps the default of -1, which matches any state.
        if (from != "*") {
            tr.from = rig.FindClip(from);
            if (tr.from < 0) Refuse(what + " comes from no clip \"" + from + "\"");
        }
        const std::string to = Text(t, "to", what, true);
        tr.to = rig.FindClip(to);
        if (tr.to < 0) Refuse(what + " goes to no clip \"" + to + "\"");
        tr.flag = Text(t, "flag", what, false);
        tr.value = Flag(t, "value", what, true);
        tr.atEnd = Flag(t, "atEnd", what, false);
        // With no condition at all it would leave its state on the first Update that reaches it.
        if (tr.flag.empty() && !tr.atEnd) Refuse(what + " has neither a flag nor atEnd");
        // Left to itself it would fire every frame: from "*" a flag must hold it back.
        if (tr.atEnd && tr.from < 0) Refuse(what + " fires at the end of any state");
        if (const Json* b = Member(t, "blend")) {
            tr.blend = Number(*b, what + " blend");
            // 0 is a plain cut; the upper limit is one minute.
            if (tr.blend < 0 || tr.blend > 60) Refuse(what + " blend is out of range");
        }
        rig.transitions.push_back(std::move(tr));
    }
}

}  // namespace

// The order of the steps matters: clips look up parts, transitions look up clips, and the entry
// needs the finished clip list. The rig is returned only after the last check, so a caller never
// sees a partly read one. Both catch clauses fall through to nullopt.
std::optional<Rig> Rig::Parse(std::string_view text, std::string* why) {
    std::string error;
    const Json root = ParseJson(text, &error, kRigLimits);
    try {
        // ParseJson hands back its failure as text, which is turned into a refusal like the others
        // before the document is used.
        if (!error.empty()) Refuse(error);
        if (!root.is_object()) Refuse("the rig is not an object");
        const Json* format = Member(root, "format");
        // Only the integer 1 passes; 1.0 is a floating-point number to the JSON library and is
        // refused.
        if (!format || !format->is_number_integer() || format->get<int64_t>() != 1)
            Refuse("the rig is not format 1");
        Rig rig;
        rig.animal = Text(root, "animal", "the rig", false);
        // Without a canvas the default of 400 x 400 stays. The width must be above 0 because
        // PuppetGraphic divides by it.
        if (Member(root, "canvas")) {
            rig.canvas = Point(root, "canvas", "the rig");
            if (!(rig.canvas.x > 0 && rig.canvas.y > 0)) Refuse("the rig's canvas has no area");
        }
        rig.origin = Point(root, "origin", "the rig");
        ReadParts(root, rig);
        ReadClips(root, rig);
        ReadTransitions(root, rig);
        const std::string entry = Text(root, "entry", "the rig", false);
        if (!entry.empty()) {
            rig.entry = rig.FindClip(entry);
            if (rig.entry < 0) Refuse("the rig's entry \"" + entry + "\" is no clip");
        } else if (!rig.clips.empty()) {
            // Without a named entry the first clip starts; a rig with no clips keeps -1 and shows
            // the rest pose.
            rig.entry = 0;
        }
        return rig;
    } catch (const Refused& r) {
        // `why` may be null when the caller does not want the reason.
        if (why) *why = r.why;
    } catch (const std::exception& e) {  // a value of an unexpected shape deep inside
        if (why) *why = std::string("unreadable rig: ") + e.what();
    }
    return std::nullopt;
}

// The match is exact, including case. While the clips are being read it sees only those added so
// far, which is how ReadClips finds duplicates.
int Rig::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    return -1;
}

// "root" is no part and gives -1 as well, so callers test for it before they treat -1 as an
// unknown name.
int Rig::FindPart(std::string_view name) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return int(i);
    return -1;
}

}  // namespace pellix::engine::anim
