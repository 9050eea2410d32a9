#pragma once
// On a rich-text label: a touch that begins on one of its links opens the link's address in the
// system browser; a touch elsewhere does nothing.
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Text;
}

namespace Nimbrel {

class OpenHyperlinks : public pellix::engine::Behaviour {
public:
    void Update() override;
    // Opens the link under a screen point (pixels, origin bottom-left); false when none is there.
    bool OpenAt(float screenX, float screenY);
    // Where links go (default: SystemBrowser::Open).
    std::function<void(const std::string&)> open;
};

}  // namespace Nimbrel
