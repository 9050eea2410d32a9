#pragma once
// The game binary's command line. Every mode reads the same parsed options, so a new mode is a
// function and one dispatch line in main.cpp.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace pellix::app {

struct AppOptions {
    std::optional<std::string> dataDir;     // --data-dir DIR (or --data-dir=DIR)
    bool help = false;                      // --help, -h
    bool dumpPrefs = false;                 // --dump-prefs
    bool demo = false;                      // --demo
    bool headless = false;                  // --headless
    bool autoplay = false;                  // --autoplay
    bool botHints = false;                  // --bot-hints (the bot advises, the player touches)
    bool json = false;                      // --json
    bool gallery = false;                   // --gallery
    bool home = false;                      // --home
    bool board = false;                     // --board (like --home, straight onto a board)
    bool windowed = false;                  // --windowed (with --home: a real window)
    std::optional<int> level;               // --level N
    std::optional<int> levelsFirst;         // --levels A-B (headless runs): A
    std::optional<int> levelsLast;          // B, never below A
    std::optional<int> seed;                // --seed S
    std::optional<int> frames;              // --frames F
    std::optional<float> maxSeconds;        // --max-seconds T
    std::optional<int> windowWidth;         // --window WxH, both set or neither
    std::optional<int> windowHeight;        //
    std::optional<std::string> screenshot;  // --screenshot FILE.png
    std::optional<std::string> assetUrl;    // --asset-url URL (the animal bundles' server)
};

// The accepted range of each number on the command line. A value outside is a usage error that
// names the option and its range, so no mode ever sees a level that wraps or a time that does
// not fit a frame count.
struct OptionLimits {
    static constexpr int32_t kMaxLevel = 1'000'000;
    static constexpr int32_t kMaxLevelsPerRun = 1000;   // --levels A-B: B - A + 1 at most
    static constexpr int32_t kMaxSeed = 2'147'483'647;  // seeds from 0
    static constexpr int32_t kMaxFrames = 10'000'000;   // about 46 hours at 60 frames a second
    static constexpr float kMaxSeconds = 86'400.0f;     // one day of game time
    static constexpr int32_t kMinWindowSide = 64;
    static constexpr int32_t kMaxWindowSide = 8192;
};

// False with `error` set for an unknown option, a missing value, a value that is not a number
// or a number outside its range.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::string& error);

void PrintUsage(std::ostream& out);

}  // namespace pellix::app
