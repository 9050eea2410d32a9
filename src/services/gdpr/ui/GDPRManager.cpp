#include "services/gdpr/ui/GDPRManager.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "services/Settings.h"
#include "services/gdpr/GDPRConsent.h"
#include "services/gdpr/ui/GDPRCanvas.h"

namespace Nimbrel {

using namespace pellix::engine;

bool GDPRManager::showingGDPR = false;

GDPRManager::GDPRManager(SystemLanguage deviceLanguage) : device_(deviceLanguage) {}

GDPRManager* GDPRManager::Show() {
    return GameObject::Create("GDPRManager")->AddComponent<GDPRManager>();
}

void GDPRManager::Awake() {
    GDPR_language = GDPRConsent::ChooseLanguage(device_);
}

void GDPRManager::Start() {
    showingGDPR = true;
    popup_ = BuildGDPRCanvas();
    DontDestroyOnLoad(popup_);

    float refWidth = 0, refHeight = 0;
    GDPRConsent::ReferenceResolution(Screen::width(), Screen::height(), refWidth, refHeight);
    // The reference resolution is matched on its width: the popup always sees a canvas
    // refWidth units wide (about 415 on a phone held upright, 1000 on a wide screen), so the
    // panel fits any aspect. Our scaler matches heights, so it gets the height that gives that
    // width at this screen's aspect.
    (void)refHeight;
    if (auto* scaler = popup_->GetComponent<CanvasScaler>()) {
        const float aspect = Screen::height() > 0 && Screen::width() > 0
                                 ? float(Screen::width()) / float(Screen::height())
                                 : 16.0f / 9.0f;
        scaler->referenceHeight = refWidth / aspect;
    }

    const GDPRLabels labels = GDPRConsent::Labels(
        GDPR_language, termsUrl.empty() ? Settings::Current().termsUrl : termsUrl,
        privacyUrl.empty() ? Settings::Current().privacyUrl : privacyUrl);
    std::vector<Text*> texts;
    popup_->GetComponentsInChildren<Text>(texts, true);
    const std::string* fill[] = {&labels.welcome, &labels.description, &labels.accept,
                                 &labels.accept};
    for (size_t i = 0; i < texts.size() && i < 4; ++i)
        texts[i]->SetText(*fill[i]);

    if (auto* button = popup_->GetComponentInChildren<Button>(true))
        button->onClick = [this] { Accept(); };
}

void GDPRManager::Accept() {
    GDPRConsent::RecordConsent();
    if (popup_) Destroy(popup_);
    popup_ = nullptr;
    Destroy(gameObject());
    showingGDPR = false;
}

}  // namespace Nimbrel
