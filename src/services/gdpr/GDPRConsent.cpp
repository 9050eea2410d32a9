/*
 * Prepares the consent popup's labels and keeps the player's answer in the preference store.
 * Labels takes the texts for a language and fills the page addresses into their link placeholders.
 */
#include "services/gdpr/GDPRConsent.h"

#include "engine/io/PreferenceStore.h"
#include "services/gdpr/SystemBrowser.h"

namespace Nimbrel {

namespace {
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so an address containing the placeholder cannot
    // cause an endless loop.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

SystemLanguage GDPRConsent::ChooseLanguage(SystemLanguage deviceLanguage) {
    return FindGDPRTexts(deviceLanguage) ? deviceLanguage : SystemLanguage::English;
}

GDPRLabels GDPRConsent::Labels(SystemLanguage language, const std::string& termsUrl,
                               const std::string& privacyUrl) {
    const GDPRTexts& t = GDPRTextsFor(language);
    auto safe = [](const std::string& url) {
        return SystemBrowser::IsOpenableUrl(url) ? url : std::string();
    };
    std::string d = ReplaceAll(t.Description(), "{1}", safe(termsUrl));
    d = ReplaceAll(std::move(d), "{2}", safe(privacyUrl));
    return {t.welcome, std::move(d), t.accept};
}

void GDPRConsent::ReferenceResolution(int screenWidth, int screenHeight, float& width,
                                      float& height) {
    height = 400.0f;
    // A 1600 by 800 screen gives 2 × 400 + 230 = 1030; without a height, the square-screen value
    // 630 is used.
    width = screenHeight > 0 ? float(screenWidth) / float(screenHeight) * 400.0f + 230.0f : 630.0f;
}

void GDPRConsent::RecordConsent() {
    pellix::engine::Preferences::Get().SetInt(kPreferenceKey, 1);
}

bool GDPRConsent::HasConsent() {
    // A missing entry reads as 0, so consent is absent until RecordConsent has run.
    return pellix::engine::Preferences::Get().GetInt(kPreferenceKey, 0) == 1;
}

}  // namespace Nimbrel
