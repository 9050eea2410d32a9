// Entry point: parse the command line, then run one mode. A mode is a function in its own file
// under src/app; adding one is one dispatch line below.
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "app/BoardMode.h"
#include "app/GalleryMode.h"
#include "app/HeadlessMode.h"
#include "app/StartupMode.h"
#include "boardview/BoardPopupsInstaller.h"

int main(int argc, char** argv) {
    using namespace pellix::app;
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(argc, argv, options, error)) {
        std::cerr << "pellix: " << error << '\n';
        PrintUsage(std::cerr);
        return 2;
    }
    if (options.help) {
        PrintUsage(std::cout);
        return 0;
    }
    if (options.dumpPrefs) return RunDumpPrefs(options);
    pellix::InstallBoardPopups();
    if (options.home || options.board) return RunBoard(options);
    if (options.screenshot && !options.gallery) return RunBoard(options);
    if (options.gallery || options.screenshot) return RunGallery(options);
    if (options.headless && (options.autoplay || options.demo)) return RunHeadless(options);
    if (!options.headless && !options.demo && HasDisplay()) return RunBoard(options);
    // --demo --headless gives the same report until the board can be played headless.
    return RunStartupReport(options);
}
