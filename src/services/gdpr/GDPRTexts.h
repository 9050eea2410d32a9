#pragma once
// The consent popup's texts in its 14 languages, and the device language they are chosen by.
#include <string>
#include <string_view>

namespace Nimbrel {

// The device languages the popup knows, and Unknown for every other one.
enum class SystemLanguage {
    Unknown,
    English,
    French,
    German,
    Spanish,
    Italian,
    Dutch,
    Portuguese,
    Polish,
    Greek,
    Hungarian,
    Bulgarian,
    Romanian,
    Czech,
    SerboCroatian,
    Catalan,  // a language the popup has no texts for (English is used)
};

struct GDPRTexts {
    SystemLanguage language;
    const char* welcome;
    const char* accept;
    // The sentence with the two links, in its pieces.
    const char* beforeTerms;
    const char* termsLink;
    const char* betweenLinks;
    const char* privacyLink;
    const char* afterPrivacy;

    // The sentence as rich text, the links' targets still the placeholders {1} (terms page) and
    // {2} (privacy page).
    std::string Description() const;
};

// The texts of `language`, or null when the popup has none for it.
const GDPRTexts* FindGDPRTexts(SystemLanguage language);
// The language the popup uses for a device language: that one when it has texts, else English.
const GDPRTexts& GDPRTextsFor(SystemLanguage deviceLanguage);

// The device language of a POSIX locale name ("fr_FR.UTF-8" → French, "ca_ES" → Catalan,
// "C" → Unknown); Serbian, Croatian and Bosnian count as Serbo-Croatian.
SystemLanguage LanguageOfLocale(std::string_view locale);
// The device's language on this platform: LC_ALL, then LC_MESSAGES, then LANG.
SystemLanguage DeviceLanguage();

}  // namespace Nimbrel
