#pragma once
#include <string>

namespace PellixEditor {

struct AppOptions {
    std::string dataDir;  // empty: the game's data folder
    bool offline = false;
    std::string server;  // overrides the settings' address
    int width = 1440;
    int height = 900;
    std::string screenshot;  // offscreen: one PNG and exit
    int load = 0;            // offscreen: level to open (-1 new, 0 none)
    std::string view = "edit";
};

int RunEditorApp(const AppOptions& options);

}  // namespace PellixEditor
