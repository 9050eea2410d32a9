/*
 * Checks that a translation table read from CSV gives the right text for a language, and that the
 * language is chosen from a stored override, then the system locale, then English. The fixture
 * loads a small table afresh for each test and puts an in-memory store behind the process-wide
 * Preferences, which has to be installed before language selection reads or writes it. Parsing,
 * locale matching and plain text replacement are tested on made-up input. The last test loads the
 * real terms file and checks its content rather than the code.
 */
#include "engine/loc/Localization.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {
namespace {

// The empty cells matter: "sweet" has no German and "tagText" has no text at all, not even
// English. The quoted row holds a comma, doubled quotes and a line break inside cells, so neither
// splitting on commas nor reading line by line can parse it.
constexpr const char* kTable =
    "term,en,fr,de,pt-BR\n"
    "level,Level {CURRENT LEVEL},Niveau {CURRENT LEVEL},Level {CURRENT LEVEL},Nível\n"
    "sweet,Sweet!,Super !,,\n"
    "tagText,,,,\n"
    "quoted,\"Hello, \"\"friend\"\"\",\"Salut,\nami\",,\n"
    "# a note for translators,,,,\n";

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Install(std::make_unique<MemoryPreferenceStore>());
        // A fatal failure here makes gtest skip the test body, so no test runs against an unloaded
        // table.
        ASSERT_TRUE(loc.LoadCsv(kTable));
    }
    void TearDown() override { Preferences::Reset(); }
    Localization loc;
};

TEST_F(LocalizationTest, LooksUpCurrentLanguageAndFallsBackToEnglish) {
    loc.SetLanguage("fr");
    EXPECT_EQ(loc.Text("sweet"), "Super !");
    loc.SetLanguage("de");
    EXPECT_EQ(loc.Text("sweet"), "Sweet!");  // empty German cell reads as English
    EXPECT_EQ(loc.Text("tagText"), "");      // empty English stays empty (ribbon removed)
    EXPECT_EQ(loc.Text("unknownTerm"), "unknownTerm");
    loc.SetLanguage("xx");
    EXPECT_EQ(loc.CurrentLanguage(), "en");
    // TextIn names its language itself, so French is read while the current language is English.
    EXPECT_EQ(loc.TextIn("fr", "level"), "Niveau {CURRENT LEVEL}");
}

TEST_F(LocalizationTest, ParsesQuotedFieldsAndSkipsNotes) {
    EXPECT_EQ(loc.TextIn("en", "quoted"), "Hello, \"friend\"");
    EXPECT_EQ(loc.TextIn("fr", "quoted"), "Salut,\nami");
    EXPECT_FALSE(loc.HasTerm("# a note for translators"));
    // Four terms are level, sweet, tagText and quoted; the header and the note are not counted.
    EXPECT_EQ(loc.TermCount(), 4u);
}

TEST_F(LocalizationTest, BadTableKeepsThePreviousOne) {
    std::string error;
    EXPECT_FALSE(loc.LoadCsv("", &error));
    EXPECT_FALSE(loc.LoadCsv("term,fr,de\nsweet,Super,Klasse\n", &error));  // no English column
    EXPECT_FALSE(loc.LoadCsv("key,en\nsweet,Sweet\n", &error));
    EXPECT_FALSE(error.empty());
    // The refused tables hold "Super" and "Sweet" without the exclamation mark, so "Sweet!" can
    // only come from the fixture's table.
    EXPECT_EQ(loc.Text("sweet"), "Sweet!");
    // Ragged rows are padded or cut, never read past the end.
    EXPECT_TRUE(loc.LoadCsv("term,en,fr\r\na\r\nb,B,Bf,extra,extra\r\n"));
    loc.SetLanguage("fr");
    // An unknown term would read back as "a", so the empty result also proves that the carriage
    // return did not become part of the term.
    EXPECT_EQ(loc.Text("a"), "");
    EXPECT_EQ(loc.Text("b"), "Bf");
}

TEST_F(LocalizationTest, LocaleNamesPickTheTableLanguage) {
    struct Case {
        const char* locale;
        // The part before the underscore decides, in either letter case: FR_ca is French, and
        // ca_ES is not. A column with a region needs that region too, so pt_BR finds pt-BR while
        // pt_PT ends at English.
        const char* language;
    } cases[] = {
        {"fr_FR.UTF-8", "fr"},    {"de_DE@euro", "de"}, {"de", "de"},
        {"FR_ca", "fr"},          {"ca_ES", "en"},      {"C", "en"},
        {"POSIX", "en"},          {"", "en"},           {"C.UTF-8", "en"},
        {"pt_BR.UTF-8", "pt-BR"}, {"pt_PT", "en"},      {"en_GB", "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loc.LanguageForLocale(c.locale), c.language) << c.locale;
}

TEST_F(LocalizationTest, SystemLocaleOrderAndStoredOverride) {
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
    setenv("LC_ALL", "", 1);  // set but empty counts as unset
    // LC_MESSAGES wins over LANG.
    EXPECT_EQ(Localization::SystemLocale(), "fr_FR.UTF-8");
    loc.SelectLanguage();
    EXPECT_EQ(loc.CurrentLanguage(), "fr");

    loc.SetLanguageOverride("de");
    EXPECT_EQ(loc.CurrentLanguage(), "de");
    EXPECT_EQ(Preferences::Get().GetString(Localization::kLanguagePreference), "de");
    loc.SelectLanguage();  // the next launch keeps the player's choice
    EXPECT_EQ(loc.CurrentLanguage(), "de");

    // An empty override erases the stored key and selects again at once, which brings back the
    // system's French.
    loc.SetLanguageOverride("");
    EXPECT_FALSE(Preferences::Get().HasKey(Localization::kLanguagePreference));
    EXPECT_EQ(loc.CurrentLanguage(), "fr");

    // A stored language the table lacks falls back to the system's.
    Preferences::Get().SetString(Localization::kLanguagePreference, "zz");
    loc.SelectLanguage();
    EXPECT_EQ(loc.CurrentLanguage(), "fr");
    // The environment belongs to the whole process, so values left here would reach later tests.
    unsetenv("LANG");
    unsetenv("LC_MESSAGES");
    unsetenv("LC_ALL");
}

TEST(ReplaceAllTest, SubstitutesPlainTextEveryTime) {
    EXPECT_EQ(ReplaceAll("Level {CURRENT LEVEL}", "{CURRENT LEVEL}", "12"), "Level 12");
    // Inserted text is not searched again; otherwise a replacement that contains its own pattern
    // would never finish.
    EXPECT_EQ(ReplaceAll("{X} and {X}", "{X}", "{X}{X}"), "{X}{X} and {X}{X}");
    EXPECT_EQ(ReplaceAll("Reach {LEVEL}", "{X}", "5"), "Reach {LEVEL}");
    EXPECT_EQ(ReplaceAll("100%", "%", "%d"), "100%d");  // no format-string meaning
    // An empty pattern matches at every position, so the input has to come back unchanged.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

// The shipped table: English complete, French and German for every term.
TEST(ShippedTableTest, EveryTermHasEnglishFrenchAndGerman) {
    Preferences::Install(std::make_unique<MemoryPreferenceStore>());
    Localization loc;
    std::string error;
    ASSERT_TRUE(loc.LoadFile(ResourceLocator::DataFile("loc/terms.csv"), &error)) << error;
    EXPECT_GT(loc.TermCount(), 60u);
    // A translated cell is never empty (an empty one silently shows English).
    for (const std::string& term : loc.Terms()) {
        for (const char* lang : {"en", "fr", "de"})
            EXPECT_TRUE(loc.HasText(lang, term)) << term << " " << lang;
        // Placeholders survive translation: a missing one would leave the number out.
        for (const char* ph : {"{X}", "{LEVEL}", "{CURRENT LEVEL}"}) {
            // The braces keep the three apart: "{LEVEL}" is not found inside "{CURRENT LEVEL}".
            // Comparing presence both ways also catches a placeholder that only the translation
            // has.
            bool inEnglish = loc.TextIn("en", term).find(ph) != std::string::npos;
            for (const std::string& lang : loc.Languages())
                EXPECT_EQ(loc.TextIn(lang, term).find(ph) != std::string::npos, inEnglish)
                    << term << " " << lang << " " << ph;
        }
    }
    for (const char* term : {"level", "chain", "loseClassic", "reachLevel", "buyX", "getForFree",
                             "victory", "fantastic", "outOfLives"}) {
        EXPECT_TRUE(loc.HasTerm(term)) << term;
        // Equal texts would mean that the French cell repeats the English.
        EXPECT_NE(loc.TextIn("fr", term), loc.TextIn("en", term)) << term;
    }
    EXPECT_NE(loc.TextIn("fr", "level").find("{CURRENT LEVEL}"), std::string::npos);
    EXPECT_NE(loc.TextIn("de", "reachLevel").find("{LEVEL}"), std::string::npos);
    EXPECT_NE(loc.TextIn("de", "loseClassic").find("{X}"), std::string::npos);
    Preferences::Reset();
}

}  // namespace
}  // namespace pellix::engine
