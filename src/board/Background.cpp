#include "board/Background.h"

#include <string>

#include "engine/render/Resources.h"
#include "engine/render/Texture.h"

namespace pellix {

engine::SpritePtr Background::LoadFromResources(int id) {
    auto texture = engine::Resources::LoadTexture("Backgrounds/" + std::to_string(id));
    if (!texture) return nullptr;
    return engine::Sprite::Create(texture);
}

engine::SpritePtr Background::GetBackground(int& id) {
    if (id == loadedId && loadedSprite) return loadedSprite;
    const auto& load = loader ? loader : LoadFromResources;
    engine::SpritePtr sprite = id >= 0 ? load(id) : nullptr;
    if (!sprite) {
        sprite = load(0);
        id = 0;
    }
    loadedId = id;
    loadedSprite = sprite;
    return sprite;
}

void Background::ResetForTests() {
    loadedId = 0;
    loadedSprite = nullptr;
    loader = nullptr;
}

}  // namespace pellix
