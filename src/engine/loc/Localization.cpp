/*
 * Turns CSV text into a table of texts by term and language column, and answers lookups from it
 * with English as the fallback. LoadFile and LoadDefault fetch the text and hand it to LoadCsv,
 * which parses it and swaps the new table in only once the header has been accepted. Lookups use
 * two cached column numbers, so these must be worked out again whenever the columns change. The
 * language comes from the stored preference if the table has it, otherwise from the system locale.
 */
#include "engine/loc/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/io/Files.h"
#include "engine/io/PreferenceStore.h"
#include "engine/resources/Assets.h"

namespace pellix::engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    // Only spaces and tabs go; line breaks from a quoted field stay. For all-blank input b reaches
    // e, the second loop stops at once and the result is empty.
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

// RFC 4180 records: fields split on commas, "" quoting, CRLF or LF line ends, line breaks allowed
// inside quotes. An unterminated quote takes the rest of the text as one field.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // spreadsheet tools like to add a BOM
    // A moved-from string has an unspecified value, hence the explicit clear before the next
    // field.
    auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
    };
    // Ending the last field first means that a record holds at least one field, which lets LoadCsv
    // read rec[0] unchecked.
    auto endRecord = [&] {
        endField();
        // A blank line is no record.
        if (!(record.size() == 1 && record[0].empty())) records.push_back(std::move(record));
        record.clear();
    };
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote stands for one literal quote, so the second is skipped: "a""b"
                // in quotes yields a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; later in an unquoted field, as in
        // 5"x, it is kept as text.
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r') {
            // dropped: CRLF ends a line at its LF
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Flushes a last line without a line break. The record check catches text ending in a comma:
    // "a," gives the two fields "a" and "". After a final LF all three are empty and nothing is
    // added.
    if (fieldStarted || !field.empty() || !record.empty()) endRecord();
    return records;
}

}  // namespace

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position, so the loop below would not end.
    if (from.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so a replacement that contains the pattern is not
        // expanded again.
        pos += to.size();
    }
    return text;
}

Localization& Localization::Get() {
    static Localization table;
    return table;
}

bool Localization::LoadCsv(std::string_view csv, std::string* error) {
    auto records = ParseCsv(csv);
    if (records.empty()) {
        if (error) *error = "localisation table is empty";
        return false;
    }
    const auto& header = records.front();
    std::vector<std::string> languages;
    // Column 0 holds the terms, so language i sits in CSV column i + 1; the cell loop below
    // applies the same shift.
    for (size_t c = 1; c < header.size(); ++c)
        languages.push_back(Trim(header[c]));
    if (header.empty() || Lower(Trim(header[0])) != "term" ||
        std::find(languages.begin(), languages.end(), kFallbackLanguage) == languages.end()) {
        if (error) *error = "localisation table needs a header \"term,en,...\"";
        return false;
    }
    // Filled as a local while the members stay as they are.
    decltype(rows_) rows;
    for (size_t r = 1; r < records.size(); ++r) {
        const auto& rec = records[r];
        std::string term = Trim(rec[0]);
        if (term.empty() || term[0] == '#') continue;  // '#' rows are notes for translators
        // Sized to the header, so a short row leaves empty cells and surplus cells are dropped.
        // The lookups index a row by column number without a bounds check and depend on this.
        std::vector<std::string> texts(languages.size());
        for (size_t c = 1; c < rec.size() && c - 1 < texts.size(); ++c)
            texts[c - 1] = rec[c];
        // When a term occurs twice, the later row replaces the earlier one.
        rows.insert_or_assign(std::move(term), std::move(texts));
    }
    languages_ = std::move(languages);
    rows_ = std::move(rows);
    // The fallback column has to be set before SetLanguage, which copies it when the current
    // language is gone from the new table. The call is needed even if the language stays, since
    // its column may have moved.
    fallbackColumn_ = ColumnOf(kFallbackLanguage);
    SetLanguage(current_);
    return true;
}

bool Localization::LoadFile(const std::string& path, std::string* error) {
    auto text = Files::ReadText(path);
    if (!text) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    return LoadCsv(*text, error);
}

bool Localization::LoadDefault(std::string* error) {
    // The shipped table is a package file, not a file on disk on every platform.
    const char* name = "data/loc/terms.csv";
    auto text = Assets::Read(name);
    if (!text && error) *error = std::string("cannot open ") + name;
    bool ok = text && LoadCsv(*text, error);
    // Runs after a failed load too, so a language is chosen either way; with an empty table that
    // is the fallback.
    SelectLanguage();
    return ok;
}

// The match is exact, including case, and the first of two equal columns wins. -1 means the table
// has no such language.
int Localization::ColumnOf(std::string_view language) const {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i] == language) return static_cast<int>(i);
    return -1;
}

bool Localization::HasLanguage(std::string_view language) const {
    return ColumnOf(language) >= 0;
}

std::vector<std::string> Localization::Terms() const {
    std::vector<std::string> out;
    out.reserve(rows_.size());
    for (const auto& [term, texts] : rows_)
        out.push_back(term);
    return out;
}

bool Localization::HasTerm(std::string_view term) const {
    return rows_.find(term) != rows_.end();
}

bool Localization::HasText(std::string_view language, std::string_view term) const {
    auto it = rows_.find(term);
    int col = ColumnOf(language);
    // The order of the tests matters: the row and the column must both exist before the cell is
    // read.
    return it != rows_.end() && col >= 0 && !it->second[col].empty();
}

std::string Localization::TextIn(std::string_view language, std::string_view term) const {
    auto it = rows_.find(term);
    if (it == rows_.end()) return std::string(term);
    int col = ColumnOf(language);
    if (col >= 0 && !it->second[col].empty()) return it->second[col];
    // An English cell left empty on purpose (a ribbon with no text) reads as empty.
    return fallbackColumn_ >= 0 ? it->second[fallbackColumn_] : std::string();
}

// Same steps as TextIn, but with the cached column instead of a search through the languages.
std::string Localization::Text(std::string_view term) const {
    auto it = rows_.find(term);
    if (it == rows_.end()) return std::string(term);
    if (currentColumn_ >= 0 && !it->second[currentColumn_].empty())
        return it->second[currentColumn_];
    return fallbackColumn_ >= 0 ? it->second[fallbackColumn_] : std::string();
}

void Localization::SetLanguage(std::string_view language) {
    int col = ColumnOf(language);
    if (col < 0) {
        current_ = std::string(kFallbackLanguage);
        currentColumn_ = fallbackColumn_;
    } else {
        current_ = std::string(language);
        currentColumn_ = col;
    }
}

void Localization::SetLanguageOverride(std::string_view language) {
    auto& prefs = Preferences::Get();
    if (language.empty()) {
        prefs.DeleteKey(kLanguagePreference);
    } else {
        prefs.SetString(kLanguagePreference, language);
    }
    // Goes back through the preference, so a stored code that the table lacks has the system
    // locale decide.
    SelectLanguage();
}

void Localization::SelectLanguage() {
    std::string chosen = Preferences::Get().GetString(kLanguagePreference);
    if (!chosen.empty() && HasLanguage(chosen)) {
        SetLanguage(chosen);
        return;
    }
    SetLanguage(LanguageForLocale(SystemLocale()));
}

std::string Localization::LanguageForLocale(std::string_view locale) const {
    // language[_territory][.codeset][@modifier]
    std::string_view name = locale;
    // With neither mark present, find_first_of gives npos and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::string(kFallbackLanguage);
    size_t sep = name.find_first_of("_-");
    std::string lang = Lower(name.substr(0, sep));
    if (sep != std::string_view::npos) {
        // "pt_BR.UTF-8" has been cut to "pt_BR", giving lang "pt" and regional "pt-BR". Only the
        // language part is lower-cased; the region keeps its case and must match the column as
        // written.
        std::string regional = lang + "-" + std::string(name.substr(sep + 1));
        if (HasLanguage(regional)) return regional;
    }
    if (HasLanguage(lang)) return lang;
    return std::string(kFallbackLanguage);
}

std::string Localization::SystemLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to an empty string counts as unset, so the next one is tried.
        if (v && *v) return v;
    }
    return {};
}

}  // namespace pellix::engine
