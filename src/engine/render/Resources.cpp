#include "engine/render/Resources.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/resources/Assets.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {

namespace {
struct Cache {
    std::map<std::string, SpritePtr, std::less<>> sprites;
    std::map<std::string, bool, std::less<>> missing;
    std::map<std::string, bool, std::less<>> added;  // registered by Add: cannot be read again
    int density = 1;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

SpriteBorder ReadBorder(std::string_view name) {
    SpriteBorder b;
    auto text = Assets::Read("art/" + std::string(name) + ".slice");
    if (!text) return b;
    std::istringstream in(*text);
    float v[4];
    for (float& x : v) {
        if (!(in >> x) || x < 0 || x > 4096) return {};
    }
    return {v[0], v[1], v[2], v[3]};
}
}  // namespace

namespace {
// The package name of a picture at a density, the other density when that one is missing:
// "art/<name>@2x.png" or "art/<name>.png". Empty when neither is in the package.
struct PictureFile {
    std::string path;
    std::optional<std::string> bytes;
};
PictureFile ReadPicture(std::string_view name, int density) {
    const std::string base = "art/" + std::string(name);
    const std::string one = base + ".png", two = base + "@2x.png";
    for (const std::string* path : {density >= 2 ? &two : &one, density >= 2 ? &one : &two}) {
        if (auto bytes = Assets::Read(*path)) return {*path, std::move(bytes)};
    }
    return {};
}

SpritePtr MakeSprite(std::string_view name, const std::string& path, TexturePtr tex) {
    const bool twoX = path.size() > 7 && path.compare(path.size() - 7, 7, "@2x.png") == 0;
    const float density = twoX ? 2.0f : 1.0f;
    SpritePtr s = Sprite::Create(std::move(tex), 100 * density);
    SpriteBorder b = ReadBorder(name);
    s->border = {b.left * density, b.bottom * density, b.right * density, b.top * density};
    return s;
}
}  // namespace

void Resources::Preload(std::initializer_list<std::string_view> names) {
    std::vector<std::string> list(names.begin(), names.end());
    Preload(list);
}

void Resources::Preload(const std::vector<std::string>& names) {
    Cache& c = TheCache();
    struct Job {
        std::string name, path;
        TexturePtr texture;
        int density = 1;
    };
    std::vector<Job> jobs;
    for (const auto& n : names) {
        if (c.sprites.count(n) || c.missing.count(n) || !ResourceLocator::IsValidName(n)) continue;
        if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.name == n; }))
            continue;
        jobs.push_back({n, {}, nullptr, c.density});
    }
    if (jobs.empty()) return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            PictureFile file = ReadPicture(jobs[i].name, jobs[i].density);
            if (!file.bytes) continue;
            jobs[i].path = file.path;
            jobs[i].texture = Texture::LoadPngBytes(*file.bytes, file.path);
        }
    };
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the page's one thread decodes them all.
    const size_t threads = 1;
#else
    const size_t threads = std::min<size_t>(
        jobs.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
#endif
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    for (Job& j : jobs) {
        if (!j.texture) {
            c.missing.emplace(j.name, true);
            continue;
        }
        c.sprites.emplace(j.name, MakeSprite(j.name, j.path, std::move(j.texture)));
    }
}

SpritePtr Resources::LoadSprite(std::string_view name) {
    Cache& c = TheCache();
    if (auto it = c.sprites.find(name); it != c.sprites.end()) return it->second;
    if (c.missing.count(name)) return nullptr;
    if (!ResourceLocator::IsValidName(name)) return nullptr;
    PictureFile file = ReadPicture(name, c.density);
    const std::string& path = file.path;
    TexturePtr tex = file.bytes ? Texture::LoadPngBytes(*file.bytes, path) : nullptr;
    if (!tex) {
        c.missing.emplace(std::string(name), true);
        return nullptr;
    }
    SpritePtr s = MakeSprite(name, path, tex);
    c.sprites.emplace(std::string(name), s);
    return s;
}

TexturePtr Resources::LoadTexture(std::string_view name) {
    PictureFile file = ReadPicture(name, 1);
    return file.bytes ? Texture::LoadPngBytes(*file.bytes, file.path) : nullptr;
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
    TheCache().added[name] = true;
    TheCache().sprites[std::move(name)] = std::move(sprite);
}

void Resources::ReleaseUnused() {
    Cache& c = TheCache();
    for (auto it = c.sprites.begin(); it != c.sprites.end();) {
        if (it->second.use_count() == 1 && !c.added.count(it->first)) {
            it = c.sprites.erase(it);
        } else {
            ++it;
        }
    }
}

void Resources::Clear() {
    TheCache().sprites.clear();
    TheCache().missing.clear();
    TheCache().added.clear();
}

}  // namespace pellix::engine
