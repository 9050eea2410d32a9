#include "engine/render/Resources.h"

#include <fstream>
#include <map>

#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {

namespace {
struct Cache {
    std::map<std::string, SpritePtr, std::less<>> sprites;
    std::map<std::string, bool, std::less<>> missing;
    int density = 1;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

SpriteBorder ReadBorder(std::string_view name) {
    SpriteBorder b;
    const std::string path =
        ResourceLocator::ResourceRoot() + "/assets/art/" + std::string(name) + ".slice";
    std::ifstream in(path);
    if (!in) return b;
    float v[4];
    for (float& x : v) {
        if (!(in >> x) || x < 0 || x > 4096) return {};
    }
    return {v[0], v[1], v[2], v[3]};
}
}  // namespace

SpritePtr Resources::LoadSprite(std::string_view name) {
    Cache& c = TheCache();
    if (auto it = c.sprites.find(name); it != c.sprites.end()) return it->second;
    if (c.missing.count(name)) return nullptr;
    if (!ResourceLocator::IsValidName(name)) return nullptr;
    const std::string path = ResourceLocator::Picture(name, c.density);
    TexturePtr tex = path.empty() ? nullptr : Texture::Load(path);
    if (!tex) {
        c.missing.emplace(std::string(name), true);
        return nullptr;
    }
    const bool twoX = path.size() > 7 && path.compare(path.size() - 7, 7, "@2x.png") == 0;
    const float density = twoX ? 2.0f : 1.0f;
    SpritePtr s = Sprite::Create(tex, 100 * density);
    SpriteBorder b = ReadBorder(name);
    s->border = {b.left * density, b.bottom * density, b.right * density, b.top * density};
    c.sprites.emplace(std::string(name), s);
    return s;
}

bool Resources::Exists(std::string_view name) {
    return LoadSprite(name) != nullptr;
}

void Resources::SetDensity(int density) {
    density = density >= 2 ? 2 : 1;
    if (density != TheCache().density) {
        TheCache().density = density;
        Clear();
    }
}

int Resources::Density() {
    return TheCache().density;
}

void Resources::Add(std::string name, SpritePtr sprite) {
    TheCache().missing.erase(name);
    TheCache().sprites[std::move(name)] = std::move(sprite);
}

void Resources::Clear() {
    TheCache().sprites.clear();
    TheCache().missing.clear();
}

}  // namespace pellix::engine
