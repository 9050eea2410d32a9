// A downloaded bundle's rig and pictures are outside data once its manifest matches: any rig.json
// and any part pictures are read or refused with a reason, and a model read plays every clip and
// places every part without touching memory it does not own.
//
// Input: one byte choosing the density (low bit: 1x or 2x), then entries, each a name ending in
// '\n', a 4-byte little-endian length and that many bytes (the first one named "rig.json" in a
// real bundle; names are looked up as the loader asks for them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Puppet.h"

namespace {

std::map<std::string, std::string, std::less<>> Entries(std::string_view in) {
    std::map<std::string, std::string, std::less<>> out;
    while (!in.empty()) {
        const size_t end = in.find('\n');
        if (end == std::string_view::npos || in.size() - end - 1 < 4) break;
        const std::string name(in.substr(0, end));
        in.remove_prefix(end + 1);
        const auto* b = reinterpret_cast<const unsigned char*>(in.data());
        const size_t size =
            size_t(b[0]) | size_t(b[1]) << 8 | size_t(b[2]) << 16 | size_t(b[3]) << 24;
        in.remove_prefix(4);
        const size_t take = size < in.size() ? size : in.size();
        out.emplace(name, std::string(in.substr(0, take)));
        in.remove_prefix(take);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pellix::engine::anim;
    if (size < 1) return 0;
    const int density = (data[0] & 1) ? 2 : 1;
    const auto entries =
        Entries(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::string why;
    const PuppetModelPtr model = LoadPuppetFromFiles(
        [&entries](std::string_view name) -> std::optional<std::string> {
            auto it = entries.find(name);
            if (it == entries.end()) return std::nullopt;
            return it->second;
        },
        density, &why);
    if (!model) {
        if (why.empty()) std::abort();
        return 0;
    }
    const Rig& rig = model->rig;
    if (rig.parts.empty() || rig.parts.size() > size_t(kMaxParts) ||
        model->textures.size() != rig.parts.size() || model->density != density)
        std::abort();
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        const Part& p = rig.parts[i];
        if (p.parent < -1 || p.parent >= int(rig.parts.size())) std::abort();
        if (!p.image.empty() && !model->textures[i]) std::abort();
    }
    // Every clip, every transition and every flag, through odd frame times.
    Animator animator(model);
    std::vector<pellix::engine::Affine2D> places(rig.parts.size());
    static const float kSteps[] = {0.0f, 1.0f / 60, 0.5f, -1.0f, 1e30f, 1.0f / 30};
    for (const Clip& clip : rig.clips) {
        animator.Play(clip.name, 0, 0.5f, 0.05f);
        for (float dt : kSteps) {
            animator.Update(dt);
            PartTransforms(rig, animator.pose(), places.data());
        }
    }
    for (const Transition& t : rig.transitions) {
        animator.SetBool(t.flag, t.value);
        animator.Update(1.0f / 60);
        PartTransforms(rig, animator.pose(), places.data());
    }
    if (animator.pose().values.size() != (rig.parts.size() + 1) * size_t(kChannels)) std::abort();
    return 0;
}
