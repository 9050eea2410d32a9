#include "engine/anim/Puppet.h"

#include <vector>

#include "engine/core/Parallel.h"
#include "engine/render/PngIO.h"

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
    // A part's picture covers at most the rig's 400-pixel canvas. Each picture's header is checked
    // against generous caps before it is decoded, so a few small files in a bundle cannot claim
    // gigabytes between them.
    const uint64_t maxSide = uint64_t(kMaxPictureSide) * uint64_t(density);
    const uint64_t maxPixels = kMaxModelPixels * uint64_t(density * density);
    uint64_t pixels = 0;
    // Every file is read and its header checked first; the pictures then decode side by side.
    std::vector<std::string> pngs(rig->parts.size());
    std::vector<std::string> names(rig->parts.size());
    for (size_t i = 0; i < rig->parts.size(); ++i) {
        const Part& p = rig->parts[i];
        if (p.image.empty()) continue;
        const std::string name = folder + p.image + ".png";
        const std::optional<std::string> png = read(name);
        if (!png) return fail(name + " is missing");
        uint32_t w = 0, h = 0;
        if (!PngHeaderSize(png->data(), png->size(), &w, &h))
            return fail(name + " is not a readable PNG");
        pixels += uint64_t(w) * h;
        if (w > maxSide || h > maxSide)
            return fail(name + " is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                        ")");
        if (pixels > maxPixels) return fail("the pictures are too large together (" + name + ")");
        pngs[i] = std::move(*png);
        names[i] = name;
    }
    ParallelFor(pngs.size(), Processors(4), [&](size_t i) {
        if (!names[i].empty()) model->textures[i] = Texture::LoadPngBytes(pngs[i], names[i]);
    });
    for (size_t i = 0; i < pngs.size(); ++i)
        if (!names[i].empty() && !model->textures[i])
            return fail(names[i] + " is not a readable PNG");
    model->rig = std::move(*rig);
    return model;
}

}  // namespace pellix::engine::anim
