#pragma once
// On a rich-text label: a tap on one of its links - the touch begins and ends on that link - opens
// the link's address in the system browser; a touch elsewhere, or one that slides off the link,
// does nothing. The opening waits for the finger to lift: a browser lets a page open a tab only
// after the release, never on the press.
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
    // The link under a screen point, "" when none is there.
    std::string LinkAt(float screenX, float screenY);
    // Where links go (default: SystemBrowser::Open).
    std::function<void(const std::string&)> open;

private:
    std::string pressed_;  // the link the touch in progress began on
};

}  // namespace Nimbrel
