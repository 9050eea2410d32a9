#pragma once
// Packaged pictures by resource name ("Balls/Red", "UI/ButtonGreen", "Backgrounds/3"), read
// from the package (engine::Assets, "art/<Name>.png"), loaded once and shared. The density decides
// whether the 1x or the "@2x" picture is used; either way a sprite keeps its size in units (the 2x
// one counts 200 pixels per unit).
//
// 9-slice borders come from an optional package file "art/<Name>.slice" (beside the picture's
// source under assets/art/ on the desktop) holding four numbers, left bottom right top, in 1x
// pixels.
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
    // 1 or 2; the UI picks 2 on screens taller than 1300 pixels.
    static void SetDensity(int density);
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
