#include "services/gdpr/ui/OpenHyperlinks.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "services/gdpr/SystemBrowser.h"

namespace Nimbrel {

using namespace pellix::engine;

bool OpenHyperlinks::OpenAt(float screenX, float screenY) {
    auto* text = GetComponent<Text>();
    if (!text) return false;
    const std::string link = text->FindLinkAtScreenPoint({screenX, screenY});
    if (link.empty()) return false;
    if (open)
        open(link);
    else
        SystemBrowser::Open(link);
    return true;
}

void OpenHyperlinks::Update() {
    if (Input::touchCount() == 0) return;
    const Touch t = Input::GetTouch();
    if (t.phase == TouchPhase::Began) OpenAt(t.position.x, t.position.y);
}

}  // namespace Nimbrel
