/*
 * Finds packaged pictures by name, decodes them and shares the resulting sprites through one
 * process-wide cache. A sprite request goes through the cache, then the names known to be missing,
 * then a running prefetch, and last the package itself; whole textures skip the cache. Prefetch
 * workers hand over decoded textures through a second shared object guarded by a lock, while the
 * cache has no lock and is touched just by the calling thread. Changing the density empties the
 * cache, so it belongs before the loading.
 */
#include "engine/render/Resources.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/Parallel.h"
#include "engine/resources/Assets.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {

namespace {
// `missing` remembers failed names, so asking again costs no package read. The transparent
// comparator lets a string_view be looked up without building a string.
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

// Any problem, such as three numbers instead of four or a value outside 0-4096, discards the whole
// border and yields the default one.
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
    TexturePtr texture;  // already decoded (a prefetched picture): `bytes` is then unset
};
// Asked for density 2 it tries "@2x.png" and then ".png"; for 1 the other way round. The returned
// path tells the caller which was found.
PictureFile ReadPicture(std::string_view name, int density) {
    const std::string base = "art/" + std::string(name);
    const std::string one = base + ".png", two = base + "@2x.png";
    for (const std::string* path : {density >= 2 ? &two : &one, density >= 2 ? &one : &two}) {
        if (auto bytes = Assets::Read(*path)) return {*path, std::move(bytes), nullptr};
    }
    return {};
}

// The scale follows the file that was found, not the density asked for, since ReadPicture may fall
// back. A 2x file gets 200 pixels per unit, and a border of 12 becomes 24, so both keep their size
// in units.
SpritePtr MakeSprite(std::string_view name, const std::string& path, TexturePtr tex) {
    const bool twoX = path.size() > 7 && path.compare(path.size() - 7, 7, "@2x.png") == 0;
    const float density = twoX ? 2.0f : 1.0f;
    SpritePtr s = Sprite::Create(std::move(tex), 100 * density);
    SpriteBorder b = ReadBorder(name);
    s->border = {b.left * density, b.bottom * density, b.right * density, b.top * density};
    return s;
}
}  // namespace

namespace {

constexpr size_t kMaxMissedNames = 64;  // enough to name what a list missed

// Pictures decoded on other threads for a scene about to load. An entry is filled once, by
// one worker, under the lock; the main thread takes it (and erases it) only once it is ready.
struct Prefetcher {
    // `ready` with a null texture means the picture is missing or did not decode.
    struct Entry {
        std::string path;
        TexturePtr texture;
        bool ready = false;
    };
    std::mutex lock;
    std::condition_variable filled;
    std::map<std::string, Entry, std::less<>> sprites, textures;
    bool listed = false;  // the list has been made: names not in the maps are not coming
    bool active = false;
    int density = 1;
    std::vector<std::thread> workers;
    std::vector<std::string> missed;  // loaded without a prefetched picture

    // A thread still joinable when destroyed would end the program, so the workers are joined
    // first.
    ~Prefetcher() { Join(); }
    void Join() {
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    }
};
Prefetcher& ThePrefetcher() {
    static Prefetcher p;
    return p;
}

// The prefetched picture of `name`, waiting for it; nullopt when no prefetch is coming with it.
std::optional<PictureFile> TakePrefetched(bool sprite, std::string_view name, int density) {
    Prefetcher& p = ThePrefetcher();
    std::unique_lock<std::mutex> hold(p.lock);
    // Without this test a load with no prefetch running would wait forever for `listed`. The
    // browser build leaves by this way too.
    if (!p.active) return std::nullopt;
    p.filled.wait(hold, [&p] { return p.listed; });
    auto& entries = sprite ? p.sprites : p.textures;
    auto it = entries.find(name);
    // Textures are prefetched at density 1 whatever the screen, so the density matters for sprites
    // alone.
    if (it == entries.end() || (sprite && density != p.density)) {
        if (p.missed.size() < kMaxMissedNames) p.missed.emplace_back(name);
        return std::nullopt;
    }
    // The iterator survives the wait, because inserting or erasing other map entries does not
    // disturb it.
    p.filled.wait(hold, [&it] { return it->second.ready; });
    PictureFile file{it->second.path, std::nullopt, nullptr};  // the picture travels decoded
    TexturePtr texture = std::move(it->second.texture);
    // An entry serves one request; a second one for the same name is noted as missed and read
    // normally.
    entries.erase(it);
    hold.unlock();
    if (!texture) return PictureFile{};  // prefetched and missing: no second read
    file.texture = std::move(texture);
    return file;
}

}  // namespace

void Resources::Prefetch(std::function<PrefetchList()> list, int density) {
    // Joins the previous workers, so nothing else uses the density or the maps while they are set
    // up again.
    DropPrefetched();
#ifndef __EMSCRIPTEN__  // the browser build has no threads to decode on
    Prefetcher& p = ThePrefetcher();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        // Set before the thread starts, so a load right after Prefetch waits for the list instead
        // of decoding the picture a second time.
        p.active = true;
        p.listed = false;
        p.density = density >= 2 ? 2 : 1;
        p.missed.clear();
    }
    p.workers.emplace_back([list = std::move(list)] {
        Prefetcher& p = ThePrefetcher();
        // Runs without the lock held. `list` must name pictures and not load them: an uncached
        // LoadSprite in it would wait for `listed`, which this same thread sets afterwards.
        PrefetchList names = list ? list() : PrefetchList{};
        std::vector<std::pair<bool, std::string>> jobs;  // (sprite?, name)
        {
            std::lock_guard<std::mutex> hold(p.lock);
            for (bool sprite : {true, false}) {
                for (const std::string& n : sprite ? names.sprites : names.textures) {
                    auto& entries = sprite ? p.sprites : p.textures;
                    // A repeated name gets one job, because its entry may be taken and erased as
                    // soon as the first job is done.
                    if (!ResourceLocator::IsValidName(n) || entries.count(n)) continue;
                    entries.emplace(n, Prefetcher::Entry{});
                    jobs.emplace_back(sprite, n);
                }
            }
            // Set under the same lock that filled the maps, so a waiting load sees the complete
            // list.
            p.listed = true;
            p.filled.notify_all();
        }
        // The big pictures are named first: spread them before the small ones.
        ParallelFor(jobs.size(), Processors(4), [&](size_t i) {
            const auto& [sprite, name] = jobs[i];
            // Reading and decoding stay outside the lock, so workers run side by side and finished
            // pictures can be taken meanwhile.
            PictureFile file = ReadPicture(name, sprite ? p.density : 1);
            TexturePtr texture =
                file.bytes ? Texture::LoadPngBytes(*file.bytes, file.path) : nullptr;
            std::lock_guard<std::mutex> hold(p.lock);
            auto& entries = sprite ? p.sprites : p.textures;
            // The entry is still there: takers wait for `ready`, and DropPrefetched joins before
            // it clears.
            auto it = entries.find(name);
            it->second.path = file.path;
            it->second.texture = std::move(texture);
            it->second.ready = true;
            p.filled.notify_all();
        });
    });
#else
    (void)list;
    (void)density;
#endif
}

void Resources::DropPrefetched() {
    Prefetcher& p = ThePrefetcher();
    // Joined before locking, since the workers need the lock to finish. `missed` is kept, so
    // LoadedWithoutPrefetch still answers afterwards.
    p.Join();
    std::lock_guard<std::mutex> hold(p.lock);
    p.sprites.clear();
    p.textures.clear();
    p.active = false;
}

std::vector<std::string> Resources::LoadedWithoutPrefetch() {
    Prefetcher& p = ThePrefetcher();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.missed;
}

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
        // A duplicate would find its prefetched entry already taken and decode the picture again.
        if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.name == n; }))
            continue;
        jobs.push_back({n, {}, nullptr, c.density});
    }
    // What a prefetch decoded is taken, not decoded again.
    for (Job& j : jobs) {
        if (std::optional<PictureFile> prefetched = TakePrefetched(true, j.name, j.density)) {
            j.path = prefetched->path;
            j.texture = prefetched->texture;
            if (!j.texture) j.density = 0;  // known missing
        }
    }
    auto pending = [](const Job& j) { return !j.texture && j.density != 0; };
    // Pointers into `jobs`, which no longer grows. Each worker writes to its own Job, so no lock
    // is needed.
    std::vector<Job*> open;
    for (Job& j : jobs)
        if (pending(j)) open.push_back(&j);
    ParallelFor(open.size(), Processors(8), [&](size_t i) {
        PictureFile file = ReadPicture(open[i]->name, open[i]->density);
        if (!file.bytes) return;
        open[i]->path = file.path;
        open[i]->texture = Texture::LoadPngBytes(*file.bytes, file.path);
    });
    // Sprites are made and cached back on the calling thread. A job without a texture, whether
    // absent or undecodable, is remembered as missing.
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
    // An invalid name is refused before any read and is not recorded as missing.
    if (!ResourceLocator::IsValidName(name)) return nullptr;
    std::optional<PictureFile> prefetched = TakePrefetched(true, name, c.density);
    PictureFile file = prefetched ? std::move(*prefetched) : ReadPicture(name, c.density);
    const std::string& path = file.path;
    TexturePtr tex = file.texture ? file.texture
                     : file.bytes ? Texture::LoadPngBytes(*file.bytes, path)
                                  : nullptr;
    if (!tex) {
        c.missing.emplace(std::string(name), true);
        return nullptr;
    }
    SpritePtr s = MakeSprite(name, path, tex);
    c.sprites.emplace(std::string(name), s);
    return s;
}

TexturePtr Resources::LoadTexture(std::string_view name) {
    // A null texture here means known missing and is returned as it is, without a second read.
    if (std::optional<PictureFile> prefetched = TakePrefetched(false, name, 1))
        return prefetched->texture;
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
        // Cached sprites were chosen for the old density. This also forgets sprites registered
        // with Add.
        Clear();
    }
}

int Resources::Density() {
    return TheCache().density;
}

void Resources::Add(std::string name, SpritePtr sprite) {
    // Clears an earlier failed lookup. `name` is moved from last, after both other maps have used
    // it.
    TheCache().missing.erase(name);
    TheCache().added[name] = true;
    TheCache().sprites[std::move(name)] = std::move(sprite);
}

void Resources::ReleaseUnused() {
    // A scene that went: whatever the start-up decoded for it and it never took goes too.
    DropPrefetched();
    Cache& c = TheCache();
    for (auto it = c.sprites.begin(); it != c.sprites.end();) {
        // A count of 1 means the cache is the sole holder. Added sprites stay, as the package
        // could not supply them again.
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
