#pragma once
// The consent popup's layout ("GDPRCanvas"): a full-screen backdrop, a panel with the title, the
// sentence with the links, and the accept button with its shadowed label. The labels are filled
// by GDPRManager in layout order: title, sentence, button text, button shadow.
#include "engine/scene/GameObject.h"

namespace Nimbrel {

pellix::engine::GameObject* BuildGDPRCanvas();

}  // namespace Nimbrel
