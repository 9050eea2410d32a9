#pragma once
// The scene's ambient grey per animal: each puppet's art was painted for its own light level.
#include <cstdint>

#include "engine/core/Color.h"

namespace pellix::animal {

struct AmbientColor {
    // (v, v, v, 1); the Elephant's value for an id that is not an animal.
    static engine::Color GetColor(int32_t animal);
    static float Level(int32_t animal);
};

}  // namespace pellix::animal
