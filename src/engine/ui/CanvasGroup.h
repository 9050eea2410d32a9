#pragma once
// Opacity (and touchability) of a whole subtree: alpha multiplies down the tree.
#include "engine/scene/Component.h"

namespace pellix::engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;    // buttons below can be pressed
    bool blocksRaycasts = true;  // touches hit the elements below
};

}  // namespace pellix::engine
