#pragma once
// What the desktop plugin's adverts look like: a full-screen overlay with a countdown and a close
// button for rewarded adverts and interstitials, and a banner strip at the bottom of the screen.
// It mirrors the plugin's state every frame; pressing close tells the plugin.
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace pellix::engine {
class Text;
class Image;
class Button;
}  // namespace pellix::engine

namespace Nimbrel {

class DesktopNativePlugin;

class DesktopAdOverlay : public pellix::engine::Behaviour {
public:
    // Makes the persistent overlay canvas ("NimbrelDesktopAds") for `plugin`.
    static DesktopAdOverlay* Create(DesktopNativePlugin& plugin);

    void Update() override;

    // The parts, for tests and the gallery.
    pellix::engine::GameObject* advert = nullptr;  // the full-screen overlay
    pellix::engine::Text* countdown = nullptr;
    pellix::engine::Button* closeButton = nullptr;
    pellix::engine::GameObject* banner = nullptr;

private:
    DesktopNativePlugin* plugin_ = nullptr;
    int shownSeconds_ = -1;
};

}  // namespace Nimbrel
