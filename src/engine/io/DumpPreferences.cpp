/*
 * Prints the stored preferences as JSON lines. DumpPreferencesCommand finds the database, opens it
 * read-only and passes the store to DumpPreferences, which writes to the stream it is given.
 * Messages go to a separate stream, so the output holds nothing but JSON.
 */
#include "engine/io/DumpPreferences.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/io/SqlitePreferenceStore.h"

namespace pellix::engine {

void DumpPreferences(const PreferenceStore& store, std::ostream& out) {
    for (const PreferenceEntry& entry : store.Entries()) {
        // ordered_json writes the members in the order they are assigned below.
        nlohmann::ordered_json line;
        line["key"] = entry.key;
        line["type"] = entry.isInt ? "int" : "string";
        if (entry.isInt)
            line["value"] = entry.intValue;
        else
            line["value"] = entry.stringValue;
        // Stored text is not guaranteed to be UTF-8; a bad byte is shown as U+FFFD instead of
        // ending the dump.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
}

int DumpPreferencesCommand(const std::filesystem::path& dataFolder, std::ostream& out,
                           std::ostream& err) {
    const std::filesystem::path file = dataFolder / SqlitePreferenceStore::kFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return 0;
    SqlitePreferenceStore::Options options;
    options.readOnly = true;
    SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(file, options);
    if (!opened.store) {
        err << "pellix: " << opened.error << '\n';
        return 1;
    }
    DumpPreferences(*opened.store, out);
    // Pushes buffered output out before the stream is tested, so a late write error, such as a
    // full disk, still gives exit code 1.
    out.flush();
    return out ? 0 : 1;
}

}  // namespace pellix::engine
