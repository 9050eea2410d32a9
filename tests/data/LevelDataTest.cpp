/*
 * Checks three things about a level: how it is written to and read from JSON, which levels the
 * build check refuses, and how a colon-separated override text replaces its rule values. The JSON
 * tests compare exact text, so a change in member order, number form or default values makes them
 * fail. The table tests take a fresh Fixture(), change one thing and look at the result. The
 * override tests do the same to the text, starting from FullOverride() and joining it with
 * Override(). The locale test alone changes process-wide state, and it puts that back before its
 * first assertion.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "data/LevelData.h"

namespace pellix {
namespace {

// The level passes BuildProblems with and without the tutorial flag: one track of four points, an
// even number of crossings, one shooter and two butterfly indexes. A case that breaks one of these
// can therefore expect exactly one problem. Members left out here, such as path2 and
// shooterIsSlider, keep their defaults, which kFixtureJson shows as empty, zero or false.
LevelData Fixture() {
    LevelData l;
    l.path1 = {{-3.0f, 6.0f}, {-1.0f, 6.5f}, {1.0f, 5.5f}, {3.0f, 6.0f}};
    l.pathCount = 1;
    l.shooter1 = {0.0f, -0.5f};
    l.shooterCount = 1;
    // 0.1 has no exact binary form. Printed after a plain widening to double it would read
    // 0.10000000149011612, so the 0.1 in kFixtureJson also pins how floats are written.
    l.sliderShooterLength = 0.1f;
    l.sliderShooterRot = -12.75f;
    l.crosses1 = {1.25f, 7.5f};
    l.ballsCount = 60;
    l.colorCount = 4;
    l.minConsecutive = 1;
    l.maxConsecutive = 3;
    l.fastSpeedPercent = 0.2f;
    l.normalSpeedPercent = 0.7f;
    l.bonusFrequencyRange = {8.0f, 14.5f};
    // The seven chances all differ, so two members swapped in the writer or the reader change the
    // text.
    l.reverseBonusChance = 1;
    l.bombBonusChance = 2;
    l.slowBonusChance = 3;
    l.freezeBonusChance = 4;
    l.rainbowBonusChance = 5;
    l.fireBallBonusChance = 6;
    l.arrowBonusChance = 7;
    l.chainBallPercent = 10;
    l.questionBallPercent = 5;
    l.maxSimultaneousBonus = 2;
    l.gameModeId = 1;
    l.butterflyIndexes = {10, 20};
    l.secondsTimer = 0;
    l.bacgrkoundId = 2;
    return l;
}

// The adjacent raw strings join into one text without any white space between them. Empty lists
// and zero members are present, while the unset star multipliers are not. Adding a member that is
// written by default means extending this text at the matching place.
constexpr const char* kFixtureJson =
    R"({"path1":[{"x":-3.0,"y":6.0},{"x":-1.0,"y":6.5},{"x":1.0,"y":5.5},{"x":3.0,"y":6.0}],)"
    R"("path2":[],"pathCount":1,"shooter1":{"x":0.0,"y":-0.5},"shooter2":{"x":0.0,"y":0.0},)"
    R"("shooterCount":1,"shooterIsSlider":false,"sliderShooterLength":0.1,)"
    R"("sliderShooterRot":-12.75,"crosses1":[1.25,7.5],"crosses2":[],"ballsCount":60,)"
    R"("colorCount":4,"minConsecutive":1,"maxConsecutive":3,"fastSpeedPercent":0.2,)"
    R"("normalSpeedPercent":0.7,"bonusFrequencyRange":[8.0,14.5],"reverseBonusChance":1,)"
    R"("bombBonusChance":2,"slowBonusChance":3,"freezeBonusChance":4,"rainbowBonusChance":5,)"
    R"("fireBallBonusChance":6,"arrowBonusChance":7,"chainBallPercent":10,)"
    R"("questionBallPercent":5,"maxSimultaneousBonus":2,"gameModeId":1,)"
    R"("butterflyIndexes":[10,20],"secondsTimer":0,"bacgrkoundId":2})";

TEST(LevelDataJson, ExactTextInFieldOrder) {
    EXPECT_EQ(Fixture().ToJson(), kFixtureJson);
}

TEST(LevelDataJson, RoundTripIsExact) {
    auto read = LevelData::FromJson(kFixtureJson);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToJson(), kFixtureJson);
    // Compared without a tolerance: the number read from the text must be the very float that the
    // literal gives.
    EXPECT_EQ(read->sliderShooterLength, 0.1f);
    EXPECT_EQ(read->path1[1].y, 6.5f);
}

// The star multipliers are optional members after the historical ones: a record without them
// reads and writes as before, one with them keeps them.
TEST(LevelDataJson, StarMultipliersAreWrittenOnlyWhenSet) {
    LevelData l = Fixture();
    // Fixture() leaves both multipliers unset, so this is the case of a record without them.
    EXPECT_EQ(l.ToJson().find("star2Multiplier"), std::string::npos);
    l.star2Multiplier = 1.75f;
    l.star3Multiplier = 2.5f;
    const std::string text = l.ToJson();
    // The expected piece starts at bacgrkoundId and ends with the closing brace, so it pins both
    // the place of the two members and that nothing follows them.
    EXPECT_NE(text.find(R"("bacgrkoundId":2,"star2Multiplier":1.75,"star3Multiplier":2.5})"),
              std::string::npos)
        << text;
    auto back = LevelData::FromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l);
    // Set directly on the record, so the value does not pass through the reader. RangeProblems is
    // a check of its own that has to be asked for.
    back->star3Multiplier = 500.0f;
    EXPECT_FALSE(back->RangeProblems().empty());
}

// Each float is written with as few digits as still identify it. One third needs eight digits,
// 0.33333334, while 123456.789f is stored as a nearby float for which 123456.79 is enough.
TEST(LevelDataJson, FloatsKeepTheirShortestForm) {
    LevelData l;
    l.crosses1 = {0.1f, 1.0f / 3.0f, 1e-7f, 123456.789f};
    std::string text = l.ToJson();
    EXPECT_NE(text.find(R"("crosses1":[0.1,0.33333334,1e-07,123456.79])"), std::string::npos)
        << text;
    auto back = LevelData::FromJson(text);
    ASSERT_TRUE(back);
    // Exact equality shows that the short digits lose nothing on the way back.
    EXPECT_EQ(back->crosses1, l.crosses1);
}

// Reading fills in what is there and succeeds without the rest. The whole numbers in the text are
// also accepted where the record holds floats.
TEST(LevelDataJson, AbsentKeysLeaveEmptyValues) {
    // A file saved by the level editor: geometry only, and no second crossing list.
    auto l = LevelData::FromJson(
        R"({"path1":[{"x":1,"y":2},{"x":3},{"y":4},{"x":5,"y":6}],"pathCount":1,"crosses1":[2,9]})");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->crosses2.empty());
    EXPECT_TRUE(l->bonusFrequencyRange.empty());
    EXPECT_EQ(l->ballsCount, 0);
    // A point with one coordinate is kept and the other becomes 0: {"x":3} gives (3, 0) and
    // {"y":4} gives (0, 4). The point is not dropped, so later points keep their index.
    EXPECT_EQ(l->path1[1], (LevelPoint{3.0f, 0.0f}));
    EXPECT_EQ(l->path1[2], (LevelPoint{0.0f, 4.0f}));
    EXPECT_NE(l->ToJson().find(R"("crosses2":[])"), std::string::npos);
}

// A member of the wrong type does not fail the read. It keeps its default and adds one entry to
// the problem list, while good members such as ballsCount are still taken.
TEST(LevelDataJson, WrongTypedMembersAreSkippedAndNamed) {
    std::vector<std::string> problems;
    auto l = LevelData::FromJson(
        R"({"pathCount":"2","ballsCount":40,"path1":[1,2],"crosses1":[1,"x"],"shooter1":[0,0]})",
        &problems);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->pathCount, 0);
    EXPECT_EQ(l->ballsCount, 40);
    EXPECT_TRUE(l->path1.empty());
    // A list is taken whole or not at all: [1,"x"] leaves no crossing behind, not the single
    // readable 1.
    EXPECT_TRUE(l->crosses1.empty());
    // The four are pathCount as a string, path1 holding numbers where points belong, crosses1 with
    // a string in it, and shooter1 as an array.
    ASSERT_EQ(problems.size(), 4u);
    // Problems follow the member order of the record and not of the text: pathCount comes first in
    // the text, yet path1 is reported first.
    EXPECT_NE(problems[0].find("path1"), std::string::npos);
    EXPECT_NE(problems[1].find("pathCount"), std::string::npos);

    // Emptied so that the count below belongs to the next call alone.
    problems.clear();
    // A root that is not an object leaves nothing to fill in, so here the read itself fails, with
    // one entry to explain it.
    EXPECT_FALSE(LevelData::FromJson("[]", &problems));
    EXPECT_EQ(problems.size(), 1u);
}

// Each case changes a valid level once and expects either no problem or exactly one, whose text
// contains the given word. The counts decide which lists matter: a two-point path2 is ignored
// while pathCount is 1, but an empty one is a problem once pathCount is 2.
TEST(LevelDataRules, WhatTheBoardBuilderNeeds) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, so a case cannot refer to
        // local variables of the test.
        void (*change)(LevelData&);
        bool tutorial;
        const char* problem;  // nullptr: buildable
    };
    const Case cases[] = {
        {"fixture", [](LevelData&) {}, false, nullptr},
        {"tutorial with butterflies", [](LevelData&) {}, true, nullptr},
        {"three tracks", [](LevelData& l) { l.pathCount = 3; }, false, "pathCount"},
        {"no track", [](LevelData& l) { l.pathCount = 0; }, false, "pathCount"},
        {"five points", [](LevelData& l) { l.path1.push_back({}); }, false, "path1"},
        {"one point", [](LevelData& l) { l.path1.resize(1); }, false, "path1"},
        {"second track missing",
         [](LevelData& l) {
             l.pathCount = 2;
             l.path2.clear();
         },
         false, "path2"},
        {"unused short second track", [](LevelData& l) { l.path2.resize(2); }, false, nullptr},
        {"odd crossings", [](LevelData& l) { l.crosses1.push_back(3); }, false, "crosses1"},
        {"crosses2 with one track",
         [](LevelData& l) {
             // Two values are an even count, so the missing second track is the only thing left to
             // object to.
             l.crosses2 = {1, 2};
         },
         false, "crosses2"},
        {"no shooter", [](LevelData& l) { l.shooterCount = 0; }, false, "shooterCount"},
        {"three shooters", [](LevelData& l) { l.shooterCount = 3; }, false, "shooterCount"},
        {"tutorial without butterflies", [](LevelData& l) { l.butterflyIndexes.clear(); }, true,
         "butterfly"},
        {"other butterfly level without butterflies",
         [](LevelData& l) { l.butterflyIndexes.clear(); }, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelData l = Fixture();
        c.change(l);
        auto problems = l.BuildProblems(c.tutorial);
        if (!c.problem) {
            // The streamed part is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            // An ASSERT, because the next line reads the first element.
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
}

// Joins the pieces with colons and keeps empty ones: {"a", "", "b"} becomes "a::b". An empty piece
// thus still holds its position.
std::string Override(const std::vector<std::string>& pieces) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i)
        text += (i ? ":" : "") + pieces[i];
    return text;
}

// Twenty-one pieces addressed by position. The tests below rely on 0 being the ball count, 1 the
// colour count, 4 the fast speed, 6 the bonus range and 18 the butterfly list. Slashes separate
// values inside one piece.
std::vector<std::string> FullOverride() {
    return {"90", "5",  "2",  "3",  "0.25", "0.75", "6.5/12", "11",      "12", "13", "14",
            "15", "16", "17", "20", "8",    "3",    "2",      "5/15/25", "75", "3"};
}

TEST(RuleOverride, KeyIsLevelAndTheNumber) {
    EXPECT_EQ(RuleOverrideKey(12), "level12");
    EXPECT_EQ(RuleOverrideKey(250), "level250");
}

TEST(RuleOverride, TwentyOnePiecesSetTheRulesAndNotTheGeometry) {
    LevelData l = Fixture();
    ASSERT_TRUE(ApplyRuleOverride(l, Override(FullOverride())));
    EXPECT_EQ(l.ballsCount, 90);
    EXPECT_EQ(l.colorCount, 5);
    EXPECT_EQ(l.minConsecutive, 2);
    EXPECT_EQ(l.maxConsecutive, 3);
    EXPECT_EQ(l.fastSpeedPercent, 0.25f);
    EXPECT_EQ(l.normalSpeedPercent, 0.75f);
    EXPECT_EQ(l.bonusFrequencyRange, (std::vector<float>{6.5f, 12.0f}));
    EXPECT_EQ(l.reverseBonusChance, 11);
    EXPECT_EQ(l.bombBonusChance, 12);
    EXPECT_EQ(l.slowBonusChance, 13);
    EXPECT_EQ(l.freezeBonusChance, 14);
    EXPECT_EQ(l.rainbowBonusChance, 15);
    EXPECT_EQ(l.fireBallBonusChance, 16);
    EXPECT_EQ(l.arrowBonusChance, 17);
    EXPECT_EQ(l.chainBallPercent, 20);
    EXPECT_EQ(l.questionBallPercent, 8);
    EXPECT_EQ(l.maxSimultaneousBonus, 3);
    EXPECT_EQ(l.gameModeId, 2);
    EXPECT_EQ(l.butterflyIndexes, (std::vector<int32_t>{5, 15, 25}));
    EXPECT_EQ(l.secondsTimer, 75);
    EXPECT_EQ(l.bacgrkoundId, 3);
    // Path, crossings and shooter count have no piece in the text, so they must equal those of an
    // untouched fixture.
    LevelData geometry = Fixture();
    EXPECT_EQ(l.path1, geometry.path1);
    EXPECT_EQ(l.crosses1, geometry.crosses1);
    EXPECT_EQ(l.shooterCount, geometry.shooterCount);
}

// An override applies completely or is refused: a wrong number of pieces or one unreadable piece
// makes the call return false and leaves the level as it was.
TEST(RuleOverride, TextsThatChangeNothing) {
    auto pieces = FullOverride();
    auto twenty = pieces;
    twenty.pop_back();
    auto twentyTwo = pieces;
    twentyTwo.push_back("1");
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"20 pieces", Override(twenty)},
        {"22 pieces", Override(twentyTwo)},
        {"trailing colon", Override(pieces) + ":"},
        {"word for a count",
         [&] {
             // Each of these lambdas is called on the spot. It works on its own copy of the
             // pieces, so one case cannot affect the next.
             auto p = pieces;
             p[0] = "many";
             return Override(p);
         }()},
        {"empty count",
         [&] {
             auto p = pieces;
             p[1] = "";
             return Override(p);
         }()},
        {"comma decimal",
         [&] {
             auto p = pieces;
             // A reader that stopped at the comma would take this as 0, so the whole piece has to
             // be a number.
             p[4] = "0,25";
             return Override(p);
         }()},
        {"bad bonus bound",
         [&] {
             auto p = pieces;
             p[6] = "6/x";
             return Override(p);
         }()},
        {"bad butterfly",
         [&] {
             auto p = pieces;
             // An empty part between slashes makes the text bad, although a wholly empty piece is
             // allowed and only keeps its field.
             p[18] = "5//25";
             return Override(p);
         }()},
        {"count past 32 bits",
         [&] {
             auto p = pieces;
             // Larger than 2147483647, so it has to be refused, not wrapped or cut down to fit.
             p[0] = "99999999999";
             return Override(p);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelData l = Fixture();
        EXPECT_FALSE(ApplyRuleOverride(l, c.text));
        // The bad butterfly piece has eighteen good ones before it. None of their values may show
        // up here.
        EXPECT_EQ(l, Fixture());
        EXPECT_EQ(l.ToJson(), Fixture().ToJson());
    }
}

// A readable list with an unusable number of values is milder than a bad number: the override
// still succeeds and that field alone stays. The range needs exactly two values, so "7" and
// "1/2/3" keep the old one. The butterfly list takes one value or more, so "4" replaces it.
TEST(RuleOverride, EmptyOrMalformedListPiecesKeepTheirField) {
    struct Case {
        const char* range;
        const char* butterflies;
        bool rangeKept, butterfliesKept;
    };
    const Case cases[] = {
        {"", "", true, true},
        {"7", "4", true, false},
        {"1/2/3", "4/8", true, false},
        {"1/2", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.range << " | " << c.butterflies);
        auto pieces = FullOverride();
        pieces[6] = c.range;
        pieces[18] = c.butterflies;
        LevelData l = Fixture();
        ASSERT_TRUE(ApplyRuleOverride(l, Override(pieces)));
        EXPECT_EQ(l.ballsCount, 90);  // the other pieces still apply
        // The fixture's range is 8 to 14.5 and no case supplies those numbers, so equality means
        // the field was left alone.
        EXPECT_EQ(l.bonusFrequencyRange == Fixture().bonusFrequencyRange, c.rangeKept);
        EXPECT_EQ(l.butterflyIndexes == Fixture().butterflyIndexes, c.butterfliesKept);
    }
}

// A locale whose decimal separator is a comma, for the C++ streams.
struct CommaDecimal : std::numpunct<char> {
    // Streams ask the numpunct facet of their locale for the decimal separator, so this one
    // override is enough to make them read and write commas.
    char do_decimal_point() const override { return ','; }
};

// Reading an override and writing JSON must both use a decimal point whatever the process locale
// says. Streams follow the C++ global locale and functions such as strtof and printf follow the C
// locale, so both are switched.
TEST(RuleOverride, PointDecimalsUnderACommaLocale) {
    std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    std::string previousC = std::setlocale(LC_ALL, nullptr);
    bool cLocale = false;
    // Which locales are installed, and how they are spelled, differs between systems. The first
    // name accepted is used, and without one the test still covers the C++ side.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            cLocale = true;
            break;
        }
    if (!cLocale) std::printf("(no comma-decimal C locale installed; C++ locale only)\n");

    LevelData l = Fixture();
    bool applied = ApplyRuleOverride(l, Override(FullOverride()));
    std::string text = l.ToJson();

    // Both locales are restored before any assertion. ASSERT_TRUE leaves the function when it
    // fails, and the tests that run afterwards would then start with comma decimals.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
    ASSERT_TRUE(applied);
    EXPECT_EQ(l.fastSpeedPercent, 0.25f);
    EXPECT_EQ(l.bonusFrequencyRange, (std::vector<float>{6.5f, 12.0f}));
    EXPECT_NE(text.find(R"("fastSpeedPercent":0.25,)"), std::string::npos) << text;
}

}  // namespace
}  // namespace pellix
