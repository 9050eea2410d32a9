#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/ServicesFixture.h"
#include "services/TempDir.h"
#include "services/gdpr/GDPRConsent.h"
#include "services/gdpr/SystemBrowser.h"

using namespace Nimbrel;
using services_test::TempDir;

TEST(GDPRLanguage, DeviceLanguageOrEnglish) {
    struct Case {
        const char* locale;
        const char* welcome;
        const char* accept;
    };
    const Case cases[] = {
        {"pt_BR.UTF-8", "Bem vinda!", "Aceitar"},
        {"ca_ES.UTF-8", "Welcome!", "Accept"},  // Catalan: no texts, English
        {"C", "Welcome!", "Accept"},
        {"el_GR", "Καλώς ορίσατε!", "Αποδοχή"},
        {"hr_HR", "Dobrodošli!", "Prihvati"},
        {"sr", "Dobrodošli!", "Prihvati"},
        {"de_AT@euro", "Herzlich willkommen!", "Akzeptieren"},
        {"hu_HU.UTF-8", "Üdvözöljük!", "Elfogadás"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        auto lang = GDPRConsent::ChooseLanguage(LanguageOfLocale(c.locale));
        auto labels = GDPRConsent::Labels(lang, "https://t.example/terms", "https://p.example/p");
        EXPECT_EQ(labels.welcome, c.welcome);
        EXPECT_EQ(labels.accept, c.accept);
    }
    EXPECT_EQ(GDPRConsent::ChooseLanguage(SystemLanguage::Catalan), SystemLanguage::English);
}

TEST(GDPRLanguage, EveryLanguageHasTheSentenceWithBothLinks) {
    int languages = 0;
    for (int i = 0; i <= int(SystemLanguage::Catalan); ++i) {
        const GDPRTexts* t = FindGDPRTexts(SystemLanguage(i));
        if (!t) continue;
        ++languages;
        SCOPED_TRACE(t->welcome);
        const std::string d = t->Description();
        EXPECT_EQ(
            d.find("<link=\"{1}\"><color=#1A88FF>" + std::string(t->termsLink) + "</color></link>"),
            std::strlen(t->beforeTerms));
        EXPECT_NE(d.find("<link=\"{2}\"><color=#1A88FF>" + std::string(t->privacyLink) +
                         "</color></link>"),
                  std::string::npos);
        EXPECT_TRUE(std::string(t->welcome).size() > 0 && std::string(t->accept).size() > 0);
    }
    EXPECT_EQ(languages, 14);
}

TEST(GDPRLabels, AddressesFilledInAndEnglishSentenceExact) {
    auto l = GDPRConsent::Labels(SystemLanguage::English, "https://t.example/terms",
                                 "https://p.example/privacy");
    EXPECT_EQ(l.description,
              "To continue playing, you need to confirm that you agree to our "
              "<link=\"https://t.example/terms\"><color=#1A88FF>Terms of Service</color></link>"
              " and have read our "
              "<link=\"https://p.example/privacy\"><color=#1A88FF>Privacy Policy</color></link>");
    auto german = GDPRConsent::Labels(SystemLanguage::German, "https://t", "https://p");
    EXPECT_NE(german.description.find("</link> gelesen haben"), std::string::npos);
    // An address that would break out of the link markup is left out.
    auto bad = GDPRConsent::Labels(SystemLanguage::English, "https://x\"><b>", "javascript:x");
    EXPECT_NE(bad.description.find("<link=\"\">"), std::string::npos);
    EXPECT_EQ(bad.description.find("javascript"), std::string::npos);
    float w = 0, h = 0;
    GDPRConsent::ReferenceResolution(1920, 1080, w, h);
    EXPECT_FLOAT_EQ(w, 1920.0f / 1080.0f * 400.0f + 230.0f);
    EXPECT_FLOAT_EQ(h, 400.0f);
}

TEST(GDPRConsentStore, AcceptStoresOne) {
    pellix::engine::Preferences::Install(std::make_unique<pellix::engine::MemoryPreferenceStore>());
    EXPECT_FALSE(GDPRConsent::HasConsent());
    GDPRConsent::RecordConsent();
    EXPECT_EQ(pellix::engine::Preferences::Get().GetInt("gdprconsent"), 1);
    EXPECT_TRUE(GDPRConsent::HasConsent());
    pellix::engine::Preferences::Reset();
}

TEST(SystemBrowser, TheAddressIsOneArgumentAndNoShellRuns) {
    TempDir dir;
    const std::string out = dir.path + "/args";
    const std::string recorder = dir.path + "/opener";
    {
        std::ofstream s(recorder);
        s << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > '" << out << ".tmp'\nmv '" << out
          << ".tmp' '" << out << "'\n";
    }
    chmod(recorder.c_str(), 0755);
    SystemBrowser::SetOpener(recorder);
    const std::string url =
        "https://p.example/privacy?a=1;touch${IFS}" + dir.path + "/pwned&b=$(id)|`id`";
    ASSERT_TRUE(SystemBrowser::Open(url));
    ASSERT_TRUE(services_test::PumpUntil([&] { return std::filesystem::exists(out); }, [] {}));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/pwned"));

    for (const char* refused : {"file:///etc/passwd", "-h", "javascript:alert(1)",
                                "https://a.example/ x", "https://a\n.example", "https://"})
        EXPECT_FALSE(SystemBrowser::Open(refused)) << refused;
    SystemBrowser::SetOpener("");
}
