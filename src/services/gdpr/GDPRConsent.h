#pragma once
// What the consent popup shows and stores, apart from its layout: the language choice, the four
// label texts with the page addresses filled in, and the stored consent.
#include <string>

#include "services/gdpr/GDPRTexts.h"

namespace Nimbrel {

struct GDPRLabels {
    std::string welcome;      // label 1
    std::string description;  // label 2, rich text with the two links
    std::string accept;       // labels 3 and 4 (the button text and its shadow)
};

class GDPRConsent {
public:
    static constexpr const char* kPreferenceKey = "gdprconsent";

    // The language whose texts are shown: the device language when the popup has it, else English.
    static SystemLanguage ChooseLanguage(SystemLanguage deviceLanguage);
    // Every "{1}" becomes the terms address and every "{2}" the privacy address; an address that
    // is not a plain web address is left out (its link then opens nothing).
    static GDPRLabels Labels(SystemLanguage language, const std::string& termsUrl,
                             const std::string& privacyUrl);
    // The canvas scaler's reference resolution for a screen: (w / h × 400 + 230, 400).
    static void ReferenceResolution(int screenWidth, int screenHeight, float& width, float& height);

    static void RecordConsent();  // "gdprconsent" = 1
    static bool HasConsent();
};

}  // namespace Nimbrel
