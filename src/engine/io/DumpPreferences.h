#pragma once
// Support output: every stored preference as one JSON object per line, ordered by key:
//   {"key":"nosound","type":"int","value":1}
//   {"key":"playerdata","type":"string","value":"{\"level\":3,...}"}
#include <filesystem>
#include <ostream>

#include "engine/io/PreferenceStore.h"

namespace pellix::engine {

void DumpPreferences(const PreferenceStore& store, std::ostream& out);

// `pellix --dump-prefs`: opens `dataFolder`/prefs.sqlite for reading only (it may be in use by a
// running game), dumps it to `out`, reports problems on `err`. Returns the process exit code:
// 0 (also when no database exists yet: nothing is printed), 1 when the database cannot be read.
int DumpPreferencesCommand(const std::filesystem::path& dataFolder, std::ostream& out,
                           std::ostream& err);

}  // namespace pellix::engine
