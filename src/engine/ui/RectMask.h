#pragma once
// Clips everything below its object to the object's rectangle (scrolling lists, sliding pages):
// children outside it are neither drawn nor touchable. The rectangle is taken axis-aligned on
// the canvas; nested masks intersect.
#include "engine/scene/Component.h"

namespace pellix::engine {

class RectMask : public Component {};

}  // namespace pellix::engine
