#pragma once
// What the desktop plugin's adverts look like: for rewarded adverts and interstitials a full-screen
// shade with a card plainly labelled as an advert (what kind, that a phone shows a real advert
// here, the countdown and a close button from the UI kit), so the flow reads as it will on a
// phone; and a labelled banner strip at the bottom of the screen. It mirrors the plugin's state
// every frame; pressing close tells the plugin.
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace pellix::engine {
class Text;
class Image;
class Button;
class ShadowText;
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
    pellix::engine::GameObject* card = nullptr;    // the advert card on it
    pellix::engine::Text* kindLabel = nullptr;     // rewarded or a break
    pellix::engine::Text* countdown = nullptr;
    pellix::engine::Button* closeButton = nullptr;
    pellix::engine::GameObject* banner = nullptr;

private:
    DesktopNativePlugin* plugin_ = nullptr;
    int shownSeconds_ = -1;
    int shownKind_ = -1;
    pellix::engine::ShadowText* kindText_ = nullptr;
    pellix::engine::ShadowText* countdownText_ = nullptr;
};

}  // namespace Nimbrel
