/*
 * Holds the consent popup's wording per language and works out which language the device uses.
 * DeviceLanguage takes a locale name from the environment and LanguageOfLocale reduces it to a
 * language value. That value selects a row of the constant text table, with English standing in
 * when there is no row. Description then joins the row's pieces into one rich-text sentence whose
 * two link addresses are still placeholders for the caller to fill.
 */
#include "services/gdpr/GDPRTexts.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace Nimbrel {

namespace {
// Each row gives the language, the greeting and the button text, then the sentence in five pieces:
// before the terms link, the link, between the links, the privacy link, and after it. Spaces
// around the links belong to the plain pieces, since nothing is added when they are joined. The
// last piece serves word orders such as German, where " gelesen haben" follows the second link,
// and is empty elsewhere. The English row must stay, because the fallback depends on it.
const GDPRTexts kTexts[] = {
    {SystemLanguage::English, "Welcome!", "Accept",
     "To continue playing, you need to confirm that you agree to our ", "Terms of Service",
     " and have read our ", "Privacy Policy", ""},
    {SystemLanguage::French, "Bienvenue!", "Accepter",
     "Pour continuer à jouer, vous devez confirmer que vous acceptez nos ",
     "conditions d'utilisation", " et que vous avez lu notre ", "politique de confidentialité", ""},
    {SystemLanguage::German, "Herzlich willkommen!", "Akzeptieren",
     "Um weiter spielen zu können, müssen Sie bestätigen, dass Sie unseren ",
     "Nutzungsbedingungen zustimmen", " und unsere ", "Datenschutzrichtlinie", " gelesen haben"},
    {SystemLanguage::Spanish, "¡Bienvenido!", "Aceptar",
     "Para continuar jugando, debe confirmar que acepta nuestros ", "Términos de Servicio",
     " y que ha leído nuestra ", "Política de Privacidad", ""},
    {SystemLanguage::Italian, "Benvenuto!", "Accetta",
     "Per continuare a giocare, è necessario confermare l'accettazione dei nostri ",
     "Termini di servizio", " e aver letto la nostra ", "Informativa sulla privacy", ""},
    {SystemLanguage::Dutch, "Welkom!", "Accepteren",
     "Om door te spelen, moet je bevestigen dat je akkoord gaat met onze ", "Servicevoorwaarden",
     " en ons ", "Privacybeleid", " hebt gelezen"},
    {SystemLanguage::Portuguese, "Bem vinda!", "Aceitar",
     "Para continuar jogando, você precisa confirmar que concorda com nossos ", "Termos de Serviço",
     " e leu nossa ", "Política de Privacidade", ""},
    {SystemLanguage::Polish, "Witamy!", "Akceptuj",
     "Aby kontynuować grę, musisz potwierdzić, że akceptujesz nasze ", "Warunki korzystania",
     " z usługi i zapoznasz się z naszą ", "Polityką prywatności", ""},
    {SystemLanguage::Greek, "Καλώς ορίσατε!", "Αποδοχή",
     "Για να συνεχίσετε να παίζετε, πρέπει να επιβεβαιώσετε ότι συμφωνείτε με τους ",
     "Όρους Παροχής", " Υπηρεσιών και να διαβάσετε την Πολιτική Προστασίας ",
     "Προσωπικών Δεδομένων", ""},
    {SystemLanguage::Hungarian, "Üdvözöljük!", "Elfogadás",
     "A játék folytatásához meg kell erősítenie, hogy elfogadja az ",
     "Általános Szerződési Feltételeinket", ", és elolvasta ", "adatvédelmi szabályzatunkat", ""},
    {SystemLanguage::Bulgarian, "Добре дошли!", "Приемане",
     "За да продължите да играете, трябва да потвърдите, че сте съгласни с ", "Общите ни условия",
     " и сте прочели нашата ", "Декларация за поверителност", ""},
    {SystemLanguage::Romanian, "Bine ati venit!", "Acceptați",
     "Pentru a continua să jucați, trebuie să confirmați că sunteți de acord cu ",
     "Termenii și condițiile", " și că ați citit ", "Politica noastră de confidențialitate", ""},
    {SystemLanguage::Czech, "Vítejte!", "Přijmout",
     "Chcete-li pokračovat v přehrávání, musíte potvrdit souhlas s našimi ", "smluvními podmínkami",
     " a přečíst si naše ", "zásady ochrany osobních údajů", ""},
    {SystemLanguage::SerboCroatian, "Dobrodošli!", "Prihvati",
     "Da biste nastavili reprodukciju, morate potvrditi prihvaćanje naših ",
     "Uvjeta pružanja usluge", " i pročitajte naše ", "Pravila o privatnosti", ""},
};
}  // namespace

// The placeholders "{1}" and "{2}" must keep this exact spelling, as GDPRConsent::Labels searches
// for them. Starting from a std::string makes each + a string concatenation.
std::string GDPRTexts::Description() const {
    return std::string(beforeTerms) + "<link=\"{1}\"><color=#1A88FF>" + termsLink +
           "</color></link>" + betweenLinks + "<link=\"{2}\"><color=#1A88FF>" + privacyLink +
           "</color></link>" + afterPrivacy;
}

// The result points into the constant table, so it stays valid and must not be freed. Null tells
// the caller that the language has no texts, which GDPRConsent::ChooseLanguage uses as its test.
const GDPRTexts* FindGDPRTexts(SystemLanguage language) {
    for (const auto& t : kTexts)
        if (t.language == language) return &t;
    return nullptr;
}

const GDPRTexts& GDPRTextsFor(SystemLanguage deviceLanguage) {
    const GDPRTexts* t = FindGDPRTexts(deviceLanguage);
    // The second lookup is dereferenced unchecked and relies on the English row being in the
    // table.
    return t ? *t : *FindGDPRTexts(SystemLanguage::English);
}

// Keeps the leading letters in lower case and ignores the region and encoding: "pt_BR.UTF-8"
// becomes "pt", hence Portuguese. "C" becomes "c", matches nothing and gives Unknown, as does an
// empty name.
SystemLanguage LanguageOfLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        // The cast matters because isalpha and tolower are undefined for negative values, which a
        // plain char can hold for non-ASCII bytes.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Entry {
        const char* code;
        SystemLanguage language;
    };
    // Several codes may share one language, as "hr", "sr", "bs" and "sh" do. Catalan is recognised
    // here but has no row of texts, so the popup shows it in English.
    static const Entry kCodes[] = {
        {"en", SystemLanguage::English},       {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},        {"es", SystemLanguage::Spanish},
        {"it", SystemLanguage::Italian},       {"nl", SystemLanguage::Dutch},
        {"pt", SystemLanguage::Portuguese},    {"pl", SystemLanguage::Polish},
        {"el", SystemLanguage::Greek},         {"hu", SystemLanguage::Hungarian},
        {"bg", SystemLanguage::Bulgarian},     {"ro", SystemLanguage::Romanian},
        {"cs", SystemLanguage::Czech},         {"sh", SystemLanguage::SerboCroatian},
        {"hr", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
        {"bs", SystemLanguage::SerboCroatian}, {"ca", SystemLanguage::Catalan},
    };
    // The whole code has to match, so a three-letter "eng" is not taken for "en".
    for (const auto& e : kCodes)
        if (code == e.code) return e.language;
    return SystemLanguage::Unknown;
}

// The variables are tried in the usual POSIX precedence, and the first one that is not empty
// decides, even when its value is not recognised. With LC_ALL=C and LANG=fr_FR the result is
// Unknown, not French, and the texts fall back to English.
SystemLanguage DeviceLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return LanguageOfLocale(v);
    return SystemLanguage::Unknown;
}

}  // namespace Nimbrel
