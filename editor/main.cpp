// pellix-editor: the designers' level editor.
//
//   pellix-editor [--data-dir DIR] [--offline] [--server URL] [--window WxH]
//   pellix-editor --screenshot FILE.png [--window WxH] [--data-dir DIR] [--offline]
//                 [--load N | --new] [--view list|edit|unsaved|play]
//
// Online it lists, loads and saves levels on the level server (address and upload password are
// settings: editor.json in the data folder, or PELLIX_LEVEL_SERVER / PELLIX_LEVEL_PASSWORD);
// offline it keeps NNNNN.json files in the data folder. --screenshot draws one frame offscreen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/ui/EditorApp.h"

int main(int argc, char** argv) {
    PellixEditor::AppOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--data-dir") {
            o.dataDir = next();
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--server") {
            o.server = next();
        } else if (a == "--window") {
            if (std::sscanf(next().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 640 ||
                o.height < 480) {
                std::fprintf(stderr, "pellix-editor: --window wants WxH, at least 640x480\n");
                return 2;
            }
        } else if (a == "--screenshot") {
            o.screenshot = next();
        } else if (a == "--load") {
            o.load = std::atoi(next().c_str());
        } else if (a == "--new") {
            o.load = -1;
        } else if (a == "--view") {
            o.view = next();
        } else if (a == "--password") {
            // Command lines are readable by every user of the machine.
            std::fprintf(stderr,
                         "pellix-editor: the upload password is a setting (editor.json or "
                         "PELLIX_LEVEL_PASSWORD), never an argument\n");
            return 2;
        } else {
            std::fprintf(stderr, "pellix-editor: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    return PellixEditor::RunEditorApp(o);
}
