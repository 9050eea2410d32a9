#pragma once
// Internal: CPU resampling of a picture to an exact pixel size and angle, with area averaging
// when shrinking and bilinear filtering otherwise, in premultiplied alpha (no dark fringes).
#include <cstdint>
#include <vector>

#include "engine/render/Texture.h"

namespace pellix::engine {

// The (sx, sy, sw, sh) part of `src` scaled to w x h and turned by angleDeg clockwise (pixel
// rows run down). The result is the turned picture's bounding box; `outW`/`outH` receive it.
std::vector<uint8_t> ResamplePicture(const Texture& src, int sx, int sy, int sw, int sh, int w,
                                     int h, float angleDeg, bool flipX, bool flipY, int& outW,
                                     int& outH);

}  // namespace pellix::engine
