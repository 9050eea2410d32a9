#pragma once
// The board's background picture, with a one-entry cache shared by every scene.
#include "engine/render/Sprite.h"

namespace pellix {

class BoardPresenter;

class Background {
public:
    static inline int loadedId = 0;
    static inline engine::SpritePtr loadedSprite;

    // The picture for theme `id`. When there is no picture for it, picture 0 is used and `id` is
    // set to 0 (the theme falls back with it).
    // The picture is loaded through the board's presentation.
    static engine::SpritePtr GetBackground(int& id, BoardPresenter& from);

    // Loads "Backgrounds/<id>"; empty when the picture does not exist.
    static engine::SpritePtr LoadFromResources(int id);
    static void ResetForTests();
};

}  // namespace pellix
