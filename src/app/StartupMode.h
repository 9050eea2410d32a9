#pragma once
// Start-up of the game and the modes that only need the records: load the designer data, open
// the preference store in the data folder, load the player record.
#include <filesystem>
#include <ostream>

#include "app/AppOptions.h"
#include "engine/platform/Platform.h"

namespace pellix::app {

// Reads the package through `platform`'s reader, installs the preference store of its data
// folder (or an in-memory one, with a console line, when no folder or database is usable), loads
// the settings and the level table into StaticData::gameSettings and loads the player record.
// Problems go to `console`; nothing here stops the game from starting. Returns the data folder
// (empty when none could be used).
std::filesystem::path StartGame(const AppOptions& options, engine::Platform& platform,
                                std::ostream& console);

// Default mode until a window exists: start up and report what was found.
int RunStartupReport(const AppOptions& options);

// --dump-prefs: the stored preferences of the data folder, read-only.
int RunDumpPrefs(const AppOptions& options);

}  // namespace pellix::app
