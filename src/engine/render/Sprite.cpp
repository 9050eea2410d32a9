/*
 * Builds a sprite spanning its whole texture, reading the size before the pointer is moved; a
 * pixelsPerUnit not above zero becomes 100.
 */
#include "engine/render/Sprite.h"

namespace pellix::engine {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        s->width = float(texture->Width());
        s->height = float(texture->Height());
    }
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

}  // namespace pellix::engine
