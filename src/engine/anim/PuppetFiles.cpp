#include "engine/anim/Puppet.h"

namespace pellix::engine::anim {

PuppetModelPtr LoadPuppetFromFiles(const PuppetFileReader& read, int density, std::string* why) {
    auto fail = [&](std::string reason) -> PuppetModelPtr {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (density != 1 && density != 2)
        return fail("density " + std::to_string(density) + " is not 1 or 2");
    if (!read) return fail("no reader");
    const std::optional<std::string> text = read("rig.json");
    if (!text) return fail("rig.json is missing");
    std::string reason;
    std::optional<Rig> rig = Rig::Parse(*text, &reason);
    if (!rig) return fail("rig.json: " + reason);
    auto model = std::make_shared<PuppetModel>();
    model->density = density;
    model->textures.resize(rig->parts.size());
    const std::string folder = density == 2 ? "2x/" : "1x/";
    for (size_t i = 0; i < rig->parts.size(); ++i) {
        const Part& p = rig->parts[i];
        if (p.image.empty()) continue;
        const std::string name = folder + p.image + ".png";
        const std::optional<std::string> png = read(name);
        if (!png) return fail(name + " is missing");
        model->textures[i] = Texture::LoadPngBytes(*png, name);
        if (!model->textures[i]) return fail(name + " is not a readable PNG");
    }
    model->rig = std::move(*rig);
    return model;
}

}  // namespace pellix::engine::anim
