/*
 * Turns the command line into an AppOptions and prints the usage text. The parser walks the
 * arguments once from left to right; small lambdas made for the current argument fetch its value
 * or set its flag, and the plain whole-number options share one table. Parsing stops at the first
 * bad argument with the reason in error. The limits in OptionLimits feed the checks, the error
 * messages and the usage text alike, so a changed limit shows in all three.
 */
#include "app/AppOptions.h"

#include <string_view>

#include "engine/core/Numbers.h"

namespace pellix::app {

namespace {

using L = OptionLimits;

// Both ends belong to the range.
struct IntRange {
    int32_t min, max;
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string RangeText(IntRange r) {
    return "from " + std::to_string(r.min) + " to " + std::to_string(r.max);
}

// Text that is no number and a number out of range both give nothing, so the callers' messages
// name the range and quote the text to cover either case. With a range of 1 to 9, "9" gives 9 and
// "10" gives nothing.
std::optional<int32_t> IntIn(std::string_view text, IntRange r) {
    auto n = engine::ParseInt(text);
    if (!n || *n < r.min || *n > r.max) return std::nullopt;
    return n;
}

}  // namespace

// On false, options may already hold values from the arguments before the bad one, so it should
// not be used then. When an option with a value is repeated, the last one wins.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& options, std::string& error) {
    // The whole-number options and their ranges, in one place.
    struct IntOption {
        std::string_view name;
        std::optional<int>* into;
        IntRange range;
    };
    // Each row points at the field in the caller's options that receives the number. A further
    // whole-number option needs a row here and its line in PrintUsage, but no branch below.
    const IntOption intOptions[] = {
        {"--level", &options.level, {1, L::kMaxLevel}},
        {"--seed", &options.seed, {0, L::kMaxSeed}},
        {"--frames", &options.frames, {0, L::kMaxFrames}},
    };
    const IntRange windowSide{L::kMinWindowSide, L::kMaxWindowSide};
    const IntRange levelRange{1, L::kMaxLevel};

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        // Splits at the first "=" only: "--seed=5" becomes "--seed" and "5", while
        // "--data-dir=a=b" keeps "a=b" as its value. Arguments not starting with "--" stay whole.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Moves i on when the value is the next argument, so a branch may call it only once. An
        // inline value is used even when empty, and the next argument is then left alone. The next
        // argument is taken whatever it looks like: in "--seed --json" the text "--json" is the
        // seed's value and is refused as a number.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return std::string(*inlineValue);
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Accepts any text, the empty one included; whether a path or an address is usable is not
        // decided here.
        auto textValue = [&](std::optional<std::string>& into) {
            auto text = value();
            if (!text) return false;
            into = *text;
            return true;
        };
        // "--json=1" is an error rather than being taken as "--json", so "--json=0" cannot switch
        // the flag on by mistake.
        auto flag = [&](bool& into) {
            if (inlineValue) {
                error = std::string(arg) + " takes no value";
                return false;
            }
            into = true;
            return true;
        };

        // Stays null for names outside the table, which then go through the chain of branches
        // below.
        const IntOption* intOption = nullptr;
        for (const auto& o : intOptions)
            if (arg == o.name) intOption = &o;

        bool ok;
        if (intOption != nullptr) {
            auto text = value();
            auto n = text ? IntIn(*text, intOption->range) : std::nullopt;
            // When the value itself is missing, value() has already written the error, and this
            // message must not replace it.
            if (text && !n)
                error = std::string(arg) + " needs a whole number " + RangeText(intOption->range) +
                        ", not " + Quoted(*text);
            if (n) *intOption->into = *n;
            ok = n.has_value();
        } else if (arg == "--help" || arg == "-h") {
            ok = flag(options.help);
        } else if (arg == "--dump-prefs") {
            ok = flag(options.dumpPrefs);
        } else if (arg == "--demo") {
            ok = flag(options.demo);
        } else if (arg == "--headless") {
            ok = flag(options.headless);
        } else if (arg == "--autoplay") {
            ok = flag(options.autoplay);
        } else if (arg == "--bot-hints") {
            ok = flag(options.botHints);
        } else if (arg == "--json") {
            ok = flag(options.json);
        } else if (arg == "--gallery") {
            ok = flag(options.gallery);
        } else if (arg == "--home") {
            ok = flag(options.home);
        } else if (arg == "--board") {
            ok = flag(options.board);
        } else if (arg == "--windowed") {
            ok = flag(options.windowed);
        } else if (arg == "--data-dir") {
            ok = textValue(options.dataDir);
        } else if (arg == "--screenshot") {
            ok = textValue(options.screenshot);
        } else if (arg == "--asset-url") {
            ok = textValue(options.assetUrl);
        } else if (arg == "--window") {
            auto text = value();
            // Stays false when value() finds nothing; its error then stands as it is.
            ok = false;
            if (text) {
                // "540x1170" gives a width of 540 and a height of 1170. Without an "x" both sides
                // are left empty and end in the same message as a side out of range.
                const size_t x = text->find_first_of("xX");
                auto w = x == std::string::npos
                             ? std::nullopt
                             : IntIn(std::string_view(*text).substr(0, x), windowSide);
                // The test for npos matters here: npos + 1 wraps round to 0, and the whole text
                // would be read as the height.
                auto h = x == std::string::npos
                             ? std::nullopt
                             : IntIn(std::string_view(*text).substr(x + 1), windowSide);
                if (w && h) {
                    options.windowWidth = *w;
                    options.windowHeight = *h;
                    ok = true;
                } else {
                    error = "--window needs WxH (e.g. 540x1170) with each side " +
                            RangeText(windowSide) + ", not " + Quoted(*text);
                }
            }
        } else if (arg == "--levels") {
            auto text = value();
            ok = false;
            if (text) {
                const size_t dash = text->find('-');
                auto a = dash == std::string::npos
                             ? std::nullopt
                             : IntIn(std::string_view(*text).substr(0, dash), levelRange);
                auto b = dash == std::string::npos
                             ? std::nullopt
                             : IntIn(std::string_view(*text).substr(dash + 1), levelRange);
                // Both ends are played, so A-B means B - A + 1 levels: 3-5 has a difference of 2
                // and runs three. Comparing the difference with "<" therefore allows exactly
                // kMaxLevelsPerRun levels. The subtraction cannot overflow, as both numbers have
                // passed levelRange.
                if (a && b && *a <= *b && *b - *a < L::kMaxLevelsPerRun) {
                    options.levelsFirst = *a;
                    options.levelsLast = *b;
                    ok = true;
                } else {
                    error = "--levels needs A-B with A <= B, both " + RangeText(levelRange) +
                            ", at most " + std::to_string(L::kMaxLevelsPerRun) + " levels, not " +
                            Quoted(*text);
                }
            }
        } else if (arg == "--max-seconds") {
            auto text = value();
            const std::optional<float> t = text ? engine::ParseFloat(*text) : std::nullopt;
            // Missing or unreadable text becomes 0, which the lower bound refuses, so one test
            // covers bad text and bad numbers. A NaN fails the comparisons as well.
            const float seconds = t.value_or(0.0f);
            ok = seconds > 0.0f && seconds <= L::kMaxSeconds;
            if (ok) options.maxSeconds = seconds;
            if (text && !ok)
                error = "--max-seconds needs a number of seconds above 0 and at most " +
                        engine::FormatFloat(L::kMaxSeconds) + ", not " + Quoted(*text);
        } else {
            // Shows the argument as typed, with any "=value" that was cut from arg; i still points
            // at it because no value was fetched.
            error = "unknown option " + std::string(argv[i]);
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// The ranges at the end come from OptionLimits, but the defaults in the text, such as the 120
// frames and the server address, are written out and must be kept in step by hand.
void PrintUsage(std::ostream& out) {
    out << "usage: pellix [--data-dir DIR] [options]\n"
           "  --data-dir DIR   folder for the preferences and caches (default "
           "$XDG_DATA_HOME/pellix)\n"
           "  --dump-prefs     print every stored preference, one JSON object per line, and exit\n"
           "  --demo --headless  run without a window\n"
           "  --level N --seed S --autoplay --max-seconds T --json   headless play options\n"
           "  --levels A-B       headless: the bot plays levels A to B in turn, one report each\n"
           "  --bot-hints      the board with the bot planning the touches but not making them:\n"
           "                   each planned touch printed in screen pixels, y up from the bottom\n"
           "                   (in a browser: Module.touchHint, in the page's CSS pixels)\n"
           "  --window WxH --screenshot FILE.png --frames F --gallery   display options\n"
           "  --asset-url URL  server of the animal bundles (default http://127.0.0.1:8090/)\n"
           "  --home           offscreen: F frames (default 120) of the home screen, then with\n"
           "                   --level N F frames of that board; --screenshot saves the last\n"
           "  --board          as --home, but the game opens straight on the board of --level N\n"
           "                   (default 1): F frames of it\n"
           "  --windowed       with --home or --board: the same frames in a real window\n"
           "  --help           this text\n"
           "  ranges: N, A, B from 1 to "
        << L::kMaxLevel << " (B - A below " << L::kMaxLevelsPerRun << "); S from 0 to "
        << L::kMaxSeed << ";\n          F from 0 to " << L::kMaxFrames << "; T above 0, at most "
        << engine::FormatFloat(L::kMaxSeconds) << "; W and H from " << L::kMinWindowSide << " to "
        << L::kMaxWindowSide << "\n";
}

}  // namespace pellix::app
