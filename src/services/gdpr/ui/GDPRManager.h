#pragma once
// The consent popup as a scene component: the language is chosen when the component is created,
// the popup is built when it starts, and accepting stores "gdprconsent" = 1 and removes both the
// popup and the manager's object. Nothing checks the stored consent before showing; the first
// launch flow places it before play (GDPRManager::Show()).
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "services/gdpr/GDPRTexts.h"

namespace Nimbrel {

class GDPRManager : public pellix::engine::Behaviour {
public:
    // `deviceLanguage`: the device's language (tests pass one).
    explicit GDPRManager(SystemLanguage deviceLanguage = DeviceLanguage());

    // Makes the "GDPRManager" object carrying the component; the popup appears when it starts.
    static GDPRManager* Show();

    static bool showingGDPR;
    SystemLanguage GDPR_language = SystemLanguage::English;
    // The pages' addresses; empty: the deployment settings' termsUrl and privacyUrl.
    std::string termsUrl;
    std::string privacyUrl;

    void Awake() override;
    void Start() override;
    void Accept();

    pellix::engine::GameObject* popup() const { return popup_; }

private:
    SystemLanguage device_;
    pellix::engine::GameObject* popup_ = nullptr;
};

}  // namespace Nimbrel
