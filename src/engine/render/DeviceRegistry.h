#pragma once
// Internal: lets a texture free its device copy only while the renderer that made it still exists
// (a destroyed SDL renderer has already freed its textures).
#include <cstdint>

#include "engine/render/Texture.h"

namespace pellix::engine {

uint64_t RegisterDevice();
void UnregisterDevice(uint64_t id);
bool DeviceAlive(uint64_t id);
void ReleaseDeviceCopy(Texture::DeviceCopy& copy);

}  // namespace pellix::engine
