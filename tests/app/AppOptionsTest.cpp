/*
 * Runs the command-line parser and the asset address check on tables of good and bad input. Parse
 * turns a list of arguments into an argv, calls ParseAppOptions and hands back its verdict,
 * options and error text together. The address tests go one step further and pass an optional
 * address to ResolveAssetUrl, which returns the address to use or nothing, and writes its reasons
 * to a stream. No test shares state with another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/AnimalWiring.h"
#include "app/AppOptions.h"

namespace pellix::app {
namespace {

// The outcome of one parse. ok has no default and is set by Parse; the tests read options after a
// success and error after a failure.
struct Parsed {
    bool ok;
    AppOptions options;
    std::string error;
};

// Takes the list by value because it puts a program name in front, as a real argv has: {"--level",
// "0"} arrives as three entries.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "pellix");
    // These pointers point into the strings of args, so they are collected only after the insert,
    // which may move the strings. No null entry closes the array, so the parser has to go by the
    // count.
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    Parsed p;
    p.ok = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

TEST(AppOptions, NumbersOutsideTheirRangeAreUsageErrorsNamingOptionAndRange) {
    struct Case {
        std::vector<std::string> args;
        const char* wantInError;  // the option and its range
    };
    // Several rows aim at narrowing and overflow. 4294967360 is 2^32 + 64, which would pass as a
    // width of 64 if cut to 32 bits before the range check. "1-1001" has both ends in range but
    // spans 1001 levels, one over the limit.
    const Case cases[] = {
        {{"--level", "2147483647"}, "--level needs a whole number from 1 to 1000000"},
        {{"--level", "0"}, "--level needs a whole number from 1 to 1000000"},
        {{"--level", "-3"}, "from 1 to 1000000, not \"-3\""},
        {{"--level=99999999999"}, "--level needs a whole number from 1 to 1000000"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 2147483647"},
        {{"--frames", "-5"}, "--frames needs a whole number from 0 to 10000000"},
        {{"--frames", "2147483647"}, "--frames needs a whole number from 0 to 10000000"},
        {{"--max-seconds", "1e30"},
         "--max-seconds needs a number of seconds above 0 and at "
         "most 86400, not \"1e30\""},
        {{"--max-seconds", "0"}, "--max-seconds needs a number of seconds above 0"},
        {{"--max-seconds", "-2"}, "--max-seconds needs a number of seconds above 0"},
        {{"--max-seconds", "inf"}, "--max-seconds needs a number of seconds above 0"},
        {{"--window", "100000x200"},
         "--window needs WxH (e.g. 540x1170) with each side from "
         "64 to 8192"},
        {{"--window", "4294967360x800"}, "each side from 64 to 8192"},
        {{"--window", "32x800"}, "each side from 64 to 8192"},
        {{"--window", "540"}, "--window needs WxH"},
        {{"--window", "540x"}, "--window needs WxH"},
        {{"--levels", "1-2147483647"}, "--levels needs A-B with A <= B, both from 1 to 1000000"},
        {{"--levels", "2147483646-2147483647"}, "--levels needs A-B"},
        {{"--levels", "5-3"}, "--levels needs A-B"},
        {{"--levels", "1-1001"}, "at most 1000 levels"},
        {{"--levels", "0-4"}, "--levels needs A-B"},
        {{"--levels", "4"}, "--levels needs A-B"},
    };
    for (const auto& c : cases) {
        // The "--level=99999999999" row holds a single argument, so the size is checked before
        // args[1] is read.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Parsed p = Parse(c.args);
        EXPECT_FALSE(p.ok);
        // A substring match, so a row may quote just the part of the message it cares about.
        EXPECT_NE(p.error.find(c.wantInError), std::string::npos) << p.error;
    }
}

TEST(AppOptions, NumbersAtTheEdgesOfTheirRangeAreTaken) {
    // Each value sits on a limit that is still allowed: 999001-1000000 is exactly 1000 levels
    // counting both ends. The capital X in 8192X64 must work as a separator too.
    Parsed p = Parse({"--level", "1000000", "--seed", "0", "--frames", "0", "--max-seconds",
                      "86400", "--window", "8192X64", "--levels", "999001-1000000"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.level, 1'000'000);
    EXPECT_EQ(p.options.seed, 0);
    EXPECT_EQ(p.options.frames, 0);
    // Exact comparison is fine here, since 86400 and 0.5 are both represented exactly as floats.
    EXPECT_EQ(p.options.maxSeconds, 86400.0f);
    EXPECT_EQ(p.options.windowWidth, 8192);
    EXPECT_EQ(p.options.windowHeight, 64);
    EXPECT_EQ(p.options.levelsFirst, 999'001);
    EXPECT_EQ(p.options.levelsLast, 1'000'000);

    // The same options in their "--name=value" form. 3-3 shows that A may equal B, giving a range
    // of one level.
    Parsed q = Parse({"--level=12", "--seed=2147483647", "--max-seconds=0.5", "--window=540x1170",
                      "--levels=3-3"});
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.options.level, 12);
    EXPECT_EQ(q.options.seed, 2'147'483'647);
    EXPECT_EQ(q.options.maxSeconds, 0.5f);
    EXPECT_EQ(q.options.windowWidth, 540);
    EXPECT_EQ(q.options.windowHeight, 1170);
    EXPECT_EQ(q.options.levelsFirst, 3);
    EXPECT_EQ(q.options.levelsLast, 3);
}

TEST(AppOptions, UsageListsTheRanges) {
    // PrintUsage writes to the stream it is given, so the text can be searched without capturing
    // stdout.
    std::ostringstream out;
    PrintUsage(out);
    EXPECT_NE(out.str().find("from 1 to 1000000"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace pellix::app

namespace pellix::app {
namespace {

// The animal bundles' server: an address the HTTP layer would refuse ends the run with a reason
// rather than quietly downloading from somewhere it must not.
TEST(AppOptions, TheAssetServerMustBeAnAddressTheDownloadsMayUse) {
    struct Case {
        const char* given;     // nullptr: not on the command line
        const char* resolved;  // nullptr: refused
    };
    const Case cases[] = {
        {nullptr, "http://127.0.0.1:8090/"},
        {"https://assets.example.org/pellix", "https://assets.example.org/pellix/"},
        {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/"},
        {"http://assets.example.org/", nullptr},           // plain http off this machine
        {"https://user:pw@assets.example.org/", nullptr},  // user info in the address
        {"ftp://assets.example.org/", nullptr},
    };
    for (const Case& c : cases) {
        Parsed p = c.given ? Parse({"--asset-url", c.given}) : Parse({});
        // Parsing succeeds even for the addresses refused below; the refusal comes from
        // ResolveAssetUrl, not from ParseAppOptions.
        ASSERT_TRUE(p.ok) << p.error;
        std::ostringstream console;
        const std::optional<std::string> url = ResolveAssetUrl(p.options.assetUrl, console);
        if (c.resolved == nullptr) {
            EXPECT_FALSE(url) << c.given;
            EXPECT_NE(console.str().find("--asset-url is refused"), std::string::npos);
        } else {
            ASSERT_TRUE(url) << (c.given ? c.given : "default") << ": " << console.str();
            EXPECT_EQ(*url, c.resolved);
        }
    }
}

// The address used when none is given (a browser page's own folder): a given address still wins,
// and one the downloads may not use is kept with a note rather than ending the game.
TEST(AppOptions, TheFallbackAssetServerIsUsedWhenNoneIsGiven) {
    struct Case {
        const char* given;     // nullptr: not on the command line
        const char* fallback;  //
        const char* resolved;  // nullptr: refused
        bool noted;            // a note on the console
    };
    // A bad fallback is still returned, with a note: even the empty one becomes "/". A bad given
    // address is refused outright, as in the last row, and the good fallback does not replace it.
    const Case cases[] = {
        {nullptr, "https://play.example.org/pellix/", "https://play.example.org/pellix/", false},
        {nullptr, "http://127.0.0.1:8095/", "http://127.0.0.1:8095/", false},
        {nullptr, "https://play.example.org", "https://play.example.org/", false},
        // A page served over plain http from elsewhere: nothing downloads, the game goes on.
        {nullptr, "http://play.example.org/", "http://play.example.org/", true},
        {nullptr, "", "/", true},
        {"https://assets.example.org/", "http://127.0.0.1:8095/", "https://assets.example.org/",
         false},
        {"http://assets.example.org/", "https://play.example.org/", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given ? c.given : "-") + " / " + c.fallback);
        // Stays empty when the row gives no address, which is what makes ResolveAssetUrl turn to
        // the fallback.
        std::optional<std::string> given;
        if (c.given) given = c.given;
        std::ostringstream console;
        const std::optional<std::string> url = ResolveAssetUrl(given, console, c.fallback);
        if (c.resolved == nullptr) {
            EXPECT_FALSE(url);
        } else {
            ASSERT_TRUE(url) << console.str();
            EXPECT_EQ(*url, c.resolved);
        }
        // Checked in both directions: a row without a note must leave the console completely
        // empty.
        EXPECT_EQ(!console.str().empty(), c.noted) << console.str();
    }
}

}  // namespace
}  // namespace pellix::app
