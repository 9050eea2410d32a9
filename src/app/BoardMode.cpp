#include "app/BoardMode.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/StartupMode.h"
#include "board/BoardServices.h"
#include "board/GameManager.h"
#include "boardview/BoardWindow.h"
#include "data/SaveManager.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "menu/GameWindow.h"

namespace pellix::app {

namespace {

bool ParseSize(const std::optional<std::string>& text, int& w, int& h) {
    if (!text) return true;
    int a = 0, b = 0;
    char x = 0;
    if (std::sscanf(text->c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X') || a < 64 ||
        b < 64 || a > 8192 || b > 8192) {
        std::fprintf(stderr, "pellix: --window wants WxH, e.g. 540x1170\n");
        return false;
    }
    w = a;
    h = b;
    return true;
}

// A level chosen on the command line is played on a copy of the player record held in memory:
// practising level 40 must not move the saved progress there.
void PlayOnCopy(int level) {
    PlayerData copy = SaveManager::playerData.value_or(PlayerData{});
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    copy.level = level;
    SaveManager::playerData = copy;
}

}  // namespace

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

int RunBoard(const AppOptions& options) {
    // What the boards ask of the rest of the game: the save's life rule and the services facade;
    // the shop and the local events answer here once they exist.
    static BoardServices boardServices;
    boardview::BoardRunOptions run;
    run.services = &boardServices;
    if (!ParseSize(options.window, run.width, run.height)) return 2;
    const std::filesystem::path dataFolder = StartGame(options, std::cerr);
    if (options.level && *options.level < 1) {
        std::fprintf(stderr, "pellix: --level wants a level from 1\n");
        return 2;
    }
    run.seed = static_cast<uint64_t>(options.seed.value_or(1));
    run.autoplay = options.autoplay;
    if (options.screenshot) {
        PlayOnCopy(options.level.value_or(1));
        run.offscreen = true;
        run.autoplay = true;
        run.frames = options.frames.value_or(600);
        run.screenshot = *options.screenshot;
        return boardview::RunBoardWindow(run);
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
        return RunGameWindow(game);
    }
    if (options.frames) run.frames = *options.frames;
    // After a level the next board loads: the outcome has moved the player's level on a win.
    run.afterLevel = [](bool) { return true; };
    return boardview::RunBoardWindow(run);
}

}  // namespace pellix::app
