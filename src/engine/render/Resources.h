#pragma once
// Packaged pictures by resource name ("Balls/Red", "UI/ButtonGreen", "Backgrounds/3"), read
// from the package (engine::Assets, "art/<Name>.png"), loaded once and shared. The density decides
// whether the 1x or the "@2x" picture is used; either way a sprite keeps its size in units (the 2x
// one counts 200 pixels per unit).
//
// 9-slice borders come from an optional package file "art/<Name>.slice" (beside the picture's
// source under assets/art/ on the desktop) holding four numbers, left bottom right top, in 1x
// pixels.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"

namespace pellix::engine {

class Resources {
public:
    // Null when there is no such picture (or the name is not a valid resource name).
    static SpritePtr LoadSprite(std::string_view name);
    static bool Exists(std::string_view name);
    // The picture itself, uncached (the 1x one, else the 2x one); null when there is none.
    static TexturePtr LoadTexture(std::string_view name);
    // Loads the named pictures now, decoding them on several threads (scene set-up calls it with
    // everything its first frame shows). Names already loaded or missing are skipped.
    static void Preload(std::initializer_list<std::string_view> names);
    static void Preload(const std::vector<std::string>& names);
    // --- Start-up: pictures decoded while the window opens -------------------------------
    // What a scene about to load will ask for: sprites as LoadSprite and Preload will, whole
    // pictures as LoadTexture will.
    struct PrefetchList {
        std::vector<std::string> sprites;
        std::vector<std::string> textures;
    };
    // Reads and decodes pictures on other threads while the caller goes on (opening the
    // window): `list` runs first, on one of them, to name the pictures. LoadSprite, Preload
    // and LoadTexture then take a prefetched picture, waiting for it if it is not ready,
    // instead of decoding it again. Sprites are made for `density`: if the screen gets the
    // other one, they are dropped unused. One prefetch at a time; a new one drops the last.
    static void Prefetch(std::function<PrefetchList()> list, int density);
    // Waits for the prefetch's threads and drops what nobody took (after the first frame, and
    // by ReleaseUnused).
    static void DropPrefetched();
    // The names loaded on the caller's thread because no prefetch had them, since the last
    // Prefetch (what a prefetch list missed).
    static std::vector<std::string> LoadedWithoutPrefetch();

    // 1 or 2; the UI picks 2 on screens taller than 1300 pixels (DensityFor).
    static void SetDensity(int density);
    static int DensityFor(int screenHeight) { return screenHeight > 1300 ? 2 : 1; }
    static int Density();
    // Registers a sprite under a name (tests, generated pictures); replaces a loaded one.
    static void Add(std::string name, SpritePtr sprite);
    // Forgets every picture loaded from the package that nothing holds any more (a scene that
    // went): it is read again when asked for. Pictures registered with Add stay.
    static void ReleaseUnused();
    // Forgets every loaded picture.
    static void Clear();
};

}  // namespace pellix::engine
