#include "app/BoardMode.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "animal/AmbientColor.h"
#include "animal/AnimalManager.h"
#include "app/AnimalWiring.h"
#include "app/BoardWindow.h"
#include "app/Boot.h"
#include "app/GameBoardServices.h"
#include "app/GameWindow.h"
#include "app/LiveOpsWiring.h"
#include "app/ShopWiring.h"
#include "app/StartupMode.h"
#include "app/StartupPictures.h"
#include "board/BoardServices.h"
#include "board/GameManager.h"
#include "data/SaveManager.h"
#include "engine/io/OverlayPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "services/gdpr/GDPRConsent.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "board/ScoreManager.h"
#include "engine/platform/web/WebPlatform.h"
#endif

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

// The animal bundles are served beside the page in a browser (make web puts them there), and
// by the local asset server on the desktop.
std::string DefaultAssetUrl() {
#ifdef __EMSCRIPTEN__
    return engine::WebPlatform::PageFolderUrl();
#else
    return kDefaultAssetUrl;
#endif
}

// Where the bot's planned touches go when it only advises: on the page for the browser test's
// finger, or one line each for whoever drives a desktop window.
void ShowTouchHint(engine::Vector2 point) {
#ifdef __EMSCRIPTEN__
    engine::WebPlatform::PublishTouchHint(point);
#else
    std::printf("pellix: touch %.0f %.0f\n", point.x, point.y);
    std::fflush(stdout);
#endif
}

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page can ask of the board in play (the browser test checks that its touches count):
// -1 with no board.
extern "C" EMSCRIPTEN_KEEPALIVE int pellix_board_shots() {
    const GameManager* gm = GameManager::instance;
    return gm != nullptr ? gm->_GameData.ballShot : -1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int pellix_board_score() {
    const GameManager* gm = GameManager::instance;
    return gm != nullptr && gm->scoreManager != nullptr ? gm->scoreManager->score : -1;
}
#endif

void GameBoardServices::OpenCoinShop() {
    app::OpenCoinShop();
}

engine::anim::PuppetModelPtr GameBoardServices::RiderModel() {
    animal::AnimalManager* m = animal::AnimalManager::instance;
    return m != nullptr ? m->GetLoadedAnimal() : nullptr;
}

int GameBoardServices::RiderAnimal() {
    // The loaded model's own id: when the chosen animal could not be had the manager fell back
    // to the Elephant, and the clips must be the Elephant's then.
    animal::AnimalManager* m = animal::AnimalManager::instance;
    return m != nullptr ? m->loadedId : 0;
}

std::optional<engine::Color> GameBoardServices::AmbientLight() {
    animal::AnimalManager* m = animal::AnimalManager::instance;
    if (m == nullptr) return std::nullopt;
    return animal::AmbientColor::GetColor(m->loadedId);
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
    const bool measured = options.home || options.board;
    screen.offscreen = options.screenshot.has_value() || (measured && !options.windowed);
    // The first scene's pictures decode while the window opens.
    // Only for the runs that go through the game's window (which drops what nobody took).
    if (!options.screenshot &&
        (measured || (!options.autoplay && !options.botHints && !options.frames))) {
        const bool board = options.board || (!options.home && options.level.has_value());
        PrefetchFirstScene(board ? "Board" : "Menu", options.level.value_or(1), run.height);
    }
    std::unique_ptr<engine::Platform> platform = OpenScreen(screen);
    if (!platform) return 1;
    const std::filesystem::path dataFolder = StartGame(options, *platform, std::cerr);
    run.seed = static_cast<uint64_t>(options.seed.value_or(1));
    run.autoplay = options.autoplay;
    if (measured) {
        // The game as a player meets it, drawn offscreen (start-up and memory measurements):
        // the home screen, then the board of the level asked for as its Play button opens it;
        // or, with --board, the board of that level from the first frame on.
        GameWindowOptions game;
        game.width = run.width;
        game.height = run.height;
        game.offscreen = !platform->hasWindow();
        game.withAudio = false;  // measured beside a bare window, which plays nothing
        game.dataFolder = dataFolder.string();
        game.seed = run.seed;
        game.boardServices = &boardServices;
        game.screenshot = options.screenshot.value_or("");
        const int frames = options.frames.value_or(120) < 1 ? 1 : options.frames.value_or(120);
        if (options.board) {
            PlayOnCopy(options.level.value_or(1));
            game.firstScene = "Board";
            game.frames = frames;
            return RunGameWindow(*platform, game);
        }
        game.frames = options.level ? 2 * frames : frames;
        if (options.level) {
            PlayOnCopy(*options.level);
            game.afterFrame = [frames](int frame) {
                if (frame + 1 == frames) engine::SceneManager::LoadScene("Board");
                return false;
            };
        }
        return RunGameWindow(*platform, game);
    }
    // The player's animal rides the shooter in every window the bot plays, as in the game.
    const auto seatRider = [&] {
        const std::optional<std::string> assets =
            ResolveAssetUrl(options.assetUrl, std::cerr, DefaultAssetUrl());
        if (!assets) return false;
        InstallAnimals(dataFolder.string(), *assets);
        SeatAnimalForBoard();
        return true;
    };
    if (options.screenshot) {
        PlayOnCopy(options.level.value_or(1));
        if (!seatRider()) return 2;
        run.autoplay = true;
        run.frames = options.frames.value_or(600);
        run.screenshot = *options.screenshot;
        return RunBoardWindow(*platform, run);
    }
    if (options.level) PlayOnCopy(*options.level);
    if (!options.autoplay && !options.botHints && !options.frames) {
        // The game: the home screen first, or straight on the board of the level asked for.
        GameWindowOptions game;
        const std::optional<std::string> assets =
            ResolveAssetUrl(options.assetUrl, std::cerr, DefaultAssetUrl());
        if (!assets) return 2;
        game.assetBaseUrl = *assets;
        game.width = run.width;
        game.height = run.height;
        game.firstScene = options.level ? "Board" : "Menu";
        game.dataFolder = dataFolder.string();
        game.seed = run.seed;
        game.boardServices = &boardServices;
        return RunGameWindow(*platform, game);
    }
    if (options.botHints && !options.autoplay) run.touchHint = ShowTouchHint;
    if (options.frames) run.frames = *options.frames;
    if (!seatRider()) return 2;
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
