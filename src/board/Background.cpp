/*
 * Turns a theme id into a background sprite and keeps the last one in static fields, so a repeated
 * id skips the load.
 */
#include "board/Background.h"

#include <string>

#include "board/BoardServices.h"
#include "engine/render/Resources.h"
#include "engine/render/Texture.h"

namespace pellix {

engine::SpritePtr Background::LoadFromResources(int id) {
    auto texture = engine::Resources::LoadTexture("Backgrounds/" + std::to_string(id));
    if (!texture) return nullptr;
    return engine::Sprite::Create(texture);
}

engine::SpritePtr Background::GetBackground(int& id, BoardPresenter& from) {
    if (id == loadedId && loadedSprite) return loadedSprite;
    engine::SpritePtr sprite = id >= 0 ? from.LoadBackground(id) : nullptr;
    if (!sprite) {
        sprite = from.LoadBackground(0);
        id = 0;
    }
    // Stores the id after the fallback: a missing picture 7 is remembered as 0, so asking for 7
    // again retries its load.
    loadedId = id;
    loadedSprite = sprite;
    return sprite;
}

void Background::ResetForTests() {
    loadedId = 0;
    loadedSprite = nullptr;
}

}  // namespace pellix
