#pragma once
// Runs the dressed board: in a window (the game), or offscreen for a fixed number of frames
// with a PNG at the end (screenshots), optionally with the autoplayer at the controls.
#include <cstdint>
#include <functional>
#include <string>

namespace pellix {
class Bot;
class BoardServices;
class GameManager;
}  // namespace pellix

namespace pellix::engine {
class Platform;
struct Vector2;
}  // namespace pellix::engine

namespace pellix::app {

struct BoardRunOptions {
    int width = 540;
    int height = 1170;
    bool offscreen = false;  // the run without a platform of its own opens an offscreen one
    int frames = 0;          // offscreen: frames to run (0: 120); window: 0 runs until closed
    std::string screenshot;  // offscreen: the PNG written after the frames
    uint64_t seed = 1;
    bool autoplay = false;  // the bot plays
    // Without autoplay: the bot plans the touches on the player's own input and hands each to
    // this (a screen point, as the input sees it) instead of making it.
    std::function<void(engine::Vector2 screenPoint)> touchHint;
    float randomShotChance = 0.0f;
    bool withAudio = true;  // window runs open the audio device (silent when there is none)
    // Window runs: what to do after a level ends (the next level after a win, the same after a
    // loss); a run that returns false ends.
    std::function<bool(bool won)> afterLevel;
    // Called on the first frame of every board (screenshot set-ups force bonuses here).
    std::function<void(GameManager&)> onStart;
    // Called after every frame (screenshot set-ups time their effects here).
    std::function<void(GameManager&, int frame)> afterFrame;
    // Offscreen: returning true after a frame writes the screenshot now and ends the run.
    std::function<bool(GameManager&, int frame)> captureNow;
    // What the boards ask of the rest of the game (kept by the caller); empty: the defaults.
    BoardServices* services = nullptr;
};

// Runs the board on `platform`'s frame loop (a platform without a window runs `frames` frames
// at a fixed step and writes the screenshot). 0 on success; 1 when no board could be made or the
// screenshot could not be written.
int RunBoardWindow(engine::Platform& platform, const BoardRunOptions& options);
// The same on a screen of its own (OpenScreen with the options' size and offscreen flag); 1 when
// none could be made.
int RunBoardWindow(const BoardRunOptions& options);

}  // namespace pellix::app
