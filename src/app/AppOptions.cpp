#include "app/AppOptions.h"

#include <string_view>

#include "engine/core/Numbers.h"

namespace pellix::app {

bool ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return std::string(*inlineValue);
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        auto intValue = [&](std::optional<int>& into) {
            auto text = value();
            if (!text) return false;
            auto n = engine::ParseInt(*text);
            if (!n) {
                error = std::string(arg) + " needs a whole number, not \"" + *text + "\"";
                return false;
            }
            into = *n;
            return true;
        };
        auto textValue = [&](std::optional<std::string>& into) {
            auto text = value();
            if (!text) return false;
            into = *text;
            return true;
        };
        auto flag = [&](bool& into) {
            if (inlineValue) {
                error = std::string(arg) + " takes no value";
                return false;
            }
            into = true;
            return true;
        };

        bool ok;
        if (arg == "--help" || arg == "-h")
            ok = flag(options.help);
        else if (arg == "--dump-prefs")
            ok = flag(options.dumpPrefs);
        else if (arg == "--demo")
            ok = flag(options.demo);
        else if (arg == "--headless")
            ok = flag(options.headless);
        else if (arg == "--autoplay")
            ok = flag(options.autoplay);
        else if (arg == "--json")
            ok = flag(options.json);
        else if (arg == "--gallery")
            ok = flag(options.gallery);
        else if (arg == "--data-dir")
            ok = textValue(options.dataDir);
        else if (arg == "--window")
            ok = textValue(options.window);
        else if (arg == "--screenshot")
            ok = textValue(options.screenshot);
        else if (arg == "--level")
            ok = intValue(options.level);
        else if (arg == "--levels")
            ok = textValue(options.levels);
        else if (arg == "--seed")
            ok = intValue(options.seed);
        else if (arg == "--frames")
            ok = intValue(options.frames);
        else if (arg == "--max-seconds") {
            auto text = value();
            auto t = text ? engine::ParseFloat(*text) : std::nullopt;
            if (text && !t) error = "--max-seconds needs a number, not \"" + *text + "\"";
            if (t) options.maxSeconds = *t;
            ok = t.has_value();
        } else {
            error = "unknown option " + std::string(argv[i]);
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

void PrintUsage(std::ostream& out) {
    out << "usage: pellix [--data-dir DIR] [options]\n"
           "  --data-dir DIR   folder for the preferences and caches (default "
           "$XDG_DATA_HOME/pellix)\n"
           "  --dump-prefs     print every stored preference, one JSON object per line, and exit\n"
           "  --demo --headless  run without a window\n"
           "  --level N --seed S --autoplay --max-seconds T --json   headless play options\n"
           "  --levels A-B       headless: the bot plays levels A to B in turn, one report each\n"
           "  --window WxH --screenshot FILE.png --frames F --gallery   display options\n"
           "  --help           this text\n";
}

}  // namespace pellix::app
