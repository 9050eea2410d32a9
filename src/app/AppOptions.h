#pragma once
// The game binary's command line. Every mode reads the same parsed options, so a new mode is a
// function and one dispatch line in main.cpp.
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
    bool json = false;                      // --json
    bool gallery = false;                   // --gallery
    std::optional<int> level;               // --level N
    std::optional<std::string> levels;      // --levels A-B (headless runs)
    std::optional<int> seed;                // --seed S
    std::optional<int> frames;              // --frames F
    std::optional<float> maxSeconds;        // --max-seconds T
    std::optional<std::string> window;      // --window WxH
    std::optional<std::string> screenshot;  // --screenshot FILE.png
};

// False with `error` set for an unknown option, a missing value or a value that is not a number.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::string& error);

void PrintUsage(std::ostream& out);

}  // namespace pellix::app
