/*
 * Follows a touch across frames: Update keeps the link under the press, compares it with the one
 * under the release, and lets OpenAt pass the address to `open` or, when that is unset, to the
 * system browser.
 */
#include "services/gdpr/ui/OpenHyperlinks.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "services/gdpr/SystemBrowser.h"

namespace Nimbrel {

using namespace pellix::engine;

std::string OpenHyperlinks::LinkAt(float screenX, float screenY) {
    auto* text = GetComponent<Text>();
    if (!text) return {};
    return text->FindLinkAtScreenPoint({screenX, screenY});
}

bool OpenHyperlinks::OpenAt(float screenX, float screenY) {
    const std::string link = LinkAt(screenX, screenY);
    if (link.empty()) return false;
    if (open)
        open(link);
    else
        SystemBrowser::Open(link);
    // True means a link was there, even if the browser refused its address.
    return true;
}

void OpenHyperlinks::Update() {
    if (Input::touchCount() == 0) return;
    const Touch t = Input::GetTouch();
    if (t.phase == TouchPhase::Began) {
        pressed_ = LinkAt(t.position.x, t.position.y);
    } else if (t.phase == TouchPhase::Canceled) {
        pressed_.clear();
    } else if (t.phase == TouchPhase::Ended) {
        const std::string pressed = std::move(pressed_);
        // A moved-from string has no guaranteed content, so it is emptied explicitly.
        pressed_.clear();
        if (!pressed.empty() && LinkAt(t.position.x, t.position.y) == pressed)
            OpenAt(t.position.x, t.position.y);
    }
}

}  // namespace Nimbrel
