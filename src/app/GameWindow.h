#pragma once
// The game in a window: the home screen first (or straight on a board), the scenes leading into
// each other through the popups. Offscreen runs draw a fixed number of frames and can write a
// PNG (screenshots of the flow's popups).
#include <cstdint>
#include <functional>
#include <string>

namespace pellix::engine {
class Platform;
}

namespace pellix {

class BoardServices;

struct GameWindowOptions {
    int width = 540;
    int height = 1170;
    std::string firstScene = "Menu";
    std::string dataFolder;  // the services' folder; empty keeps them in memory
    std::string assetBaseUrl = "http://127.0.0.1:8090/";  // the animal bundles' server
    bool withAudio = true;
    bool offscreen = false;
    int frames = 0;          // offscreen (or a window, when set): frames to run
    std::string screenshot;  // offscreen: the PNG written at the end
    uint64_t seed = 1;
    // Offscreen: called after every frame; returning true writes the screenshot now and ends.
    std::function<bool(int frame)> afterFrame;
    // What the boards ask of the rest of the game (kept by the caller); empty: the defaults.
    BoardServices* boardServices = nullptr;
};

// Runs the game's scenes on `platform`'s frame loop (a platform without a window runs `frames`
// frames at a fixed step and writes the screenshot). 0 on success.
int RunGameWindow(engine::Platform& platform, const GameWindowOptions& options);
// The same on a screen of its own (app::OpenScreen); 1 when none could be made.
int RunGameWindow(const GameWindowOptions& options);

}  // namespace pellix
