#pragma once
// The localisation table: terms (rows) × languages (columns), read from data/loc/terms.csv.
// Every player-visible text is a term looked up in the current language. A term with no text in
// the current language reads as its English text, so a half-translated table still shows words.
//
//   auto& loc = engine::Localization::Get();
//   std::string label = engine::ReplaceAll(loc.Text("level"), "{CURRENT LEVEL}", "12");
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::engine {

// Plain text substitution of every occurrence of `from` (the game's placeholders "{LEVEL}",
// "{CURRENT LEVEL}", "{X}" are replaced this way, never as a format string).
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

class Localization {
public:
    // The language every lookup falls back to; the table must have its column.
    static constexpr std::string_view kFallbackLanguage = "en";
    // Preference key of the player's language choice (absent: follow the system locale).
    static constexpr std::string_view kLanguagePreference = "language";

    // The process-wide table. Empty until LoadFile/LoadCsv succeeds; lookups then return the term.
    static Localization& Get();

    // Replaces the table with the CSV text: a header "term,en,fr,…" then one row per term, fields
    // quoted with "" when they hold commas, quotes or line breaks. False (and the previous table
    // kept) when the text has no header with an "en" column; rows with an empty term are skipped.
    bool LoadCsv(std::string_view csv, std::string* error = nullptr);
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // Loads the package's data/loc/terms.csv (engine::Assets) and picks the language
    // (SelectLanguage).
    bool LoadDefault(std::string* error = nullptr);

    // The text of `term` in the current language, else in English; the term itself when the table
    // does not know it (so a missing term is visible on screen instead of a blank).
    std::string Text(std::string_view term) const;
    std::string TextIn(std::string_view language, std::string_view term) const;
    bool HasTerm(std::string_view term) const;
    // True when the table itself has a non-empty text for the term in that language (no
    // fallback): for checking translations.
    bool HasText(std::string_view language, std::string_view term) const;

    // Language codes of the table's columns, in column order ("en" first when the file says so).
    const std::vector<std::string>& Languages() const { return languages_; }
    bool HasLanguage(std::string_view language) const;
    size_t TermCount() const { return rows_.size(); }
    // Every term, in sorted order.
    std::vector<std::string> Terms() const;

    const std::string& CurrentLanguage() const { return current_; }
    // Switches the current language for this run; an unknown code selects English.
    void SetLanguage(std::string_view language);
    // The player's choice, remembered in the preference store; an empty code forgets it and goes
    // back to the system locale.
    void SetLanguageOverride(std::string_view language);
    // The stored choice when there is one the table knows, else the system locale's language.
    void SelectLanguage();

    // The table's language for a POSIX locale name: "fr_FR.UTF-8" → "fr", "de" → "de",
    // "pt_BR" → "pt-BR" when the table has it, else "pt"; "C", "POSIX", empty or a language the
    // table lacks ("ca_ES") → "en".
    std::string LanguageForLocale(std::string_view locale) const;
    // The locale the system asks for messages in: LC_ALL, then LC_MESSAGES, then LANG (the first
    // one set and non-empty), empty when none is.
    static std::string SystemLocale();

private:
    int ColumnOf(std::string_view language) const;

    std::vector<std::string> languages_;
    // term → one text per column of languages_ (missing cells are empty).
    std::map<std::string, std::vector<std::string>, std::less<>> rows_;
    std::string current_ = std::string(kFallbackLanguage);
    int currentColumn_ = -1;
    int fallbackColumn_ = -1;
};

}  // namespace pellix::engine
