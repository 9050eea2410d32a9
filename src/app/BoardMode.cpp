#include "app/BoardMode.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/BoardWindow.h"
#include "app/Boot.h"
#include "app/GameBoardServices.h"
#include "app/GameWindow.h"
#include "app/LiveOpsWiring.h"
#include "app/ShopWiring.h"
#include "app/StartupMode.h"
#include "board/BoardServices.h"
#include "board/GameManager.h"
#include "data/SaveManager.h"
#include "engine/io/OverlayPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "services/gdpr/GDPRConsent.h"

namespace pellix::app {

namespace {

// A level chosen on the command line is played on a copy of the player record held in memory:
// practising level 40 must not move the saved progress there. The player's consent belongs to the
// installation, not to the session: it is read from and kept in the saved preferences.
void PlayOnCopy(int level) {
    PlayerData copy = SaveManager::playerData.value_or(PlayerData{});
    engine::OverlayPreferenceStore::InstallOverCurrent({Nimbrel::GDPRConsent::kPreferenceKey});
    copy.level = level;
    SaveManager::playerData = copy;
}

}  // namespace

void GameBoardServices::OpenCoinShop() {
    app::OpenCoinShop();
}

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

int RunBoard(const AppOptions& options) {
    // What the boards ask of the rest of the game: the save's life rule and the services facade;
    // the shop and the local events answer here once they exist.
    static WithLiveOps<GameBoardServices> boardServices;
    InstallLiveOpsHome();
    BoardRunOptions run;
    run.services = &boardServices;
    // Sizes and levels were range-checked with the command line.
    run.width = options.windowWidth.value_or(run.width);
    run.height = options.windowHeight.value_or(run.height);
    // The screen first: a screenshot draws offscreen, the game opens its window (or, with no
    // window to be had, draws offscreen and says so).
    engine::PlatformOptions screen;
    screen.width = run.width;
    screen.height = run.height;
    screen.offscreen = options.screenshot.has_value();
    std::unique_ptr<engine::Platform> platform = OpenScreen(screen);
    if (!platform) return 1;
    const std::filesystem::path dataFolder = StartGame(options, *platform, std::cerr);
    run.seed = static_cast<uint64_t>(options.seed.value_or(1));
    run.autoplay = options.autoplay;
    if (options.screenshot) {
        PlayOnCopy(options.level.value_or(1));
        run.autoplay = true;
        run.frames = options.frames.value_or(600);
        run.screenshot = *options.screenshot;
        return RunBoardWindow(*platform, run);
    }
    if (options.level) PlayOnCopy(*options.level);
    if (!options.autoplay && !options.frames) {
        // The game: the home screen first, or straight on the board of the level asked for.
        GameWindowOptions game;
        game.width = run.width;
        game.height = run.height;
        game.firstScene = options.level ? "Board" : "Menu";
        game.dataFolder = dataFolder.string();
        game.seed = run.seed;
        game.boardServices = &boardServices;
        return RunGameWindow(*platform, game);
    }
    if (options.frames) run.frames = *options.frames;
    // After a level the next board loads: the outcome has moved the player's level on a win.
    // Each outcome is one line, for whoever watches the run (a browser test reads the page's
    // console).
    run.afterLevel = [](bool won) {
        std::printf("pellix: level %s\n", won ? "won" : "lost");
        std::fflush(stdout);
        return true;
    };
    return RunBoardWindow(*platform, run);
}

}  // namespace pellix::app
