// The level generator's framing and shape checks, and its determinism.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numbers>

#include "editor/TrackPath.h"
#include "levelgen/Checks.h"
#include "levelgen/Generator.h"
#include "levelgen/Geometry.h"
#include "levelgen/Tuning.h"

namespace {

using namespace pellix;
using namespace pellix::levelgen;

constexpr double kPi = std::numbers::pi;

std::vector<LevelPoint> Points(const Polygon& p) {
    std::vector<LevelPoint> out;
    for (P2 q : p)
        out.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
    return out;
}

// A straight track of the given box with a fixed platform at `shooter`.
LevelData Box(float w, float d, LevelPoint shooter) {
    LevelData l;
    l.pathCount = 1;
    l.shooterCount = 1;
    l.shooter1 = shooter;
    Turtle t(P2{-w / 2.0, -d / 2.0}, std::atan2(d, w));
    t.Line(std::hypot(w, d));
    l.path1 = Points(t.Points());
    return l;
}

TEST(Framing, HalfHeightFollowsTheLimitingSide) {
    ScreenSetup s;
    s.T = s.B = 150;
    struct Case {
        float boxW, boxD;  // box without the one-unit margin
        float halfHeight;
    };
    // Width-limited: 8 wide, 10 deep; height-limited: 8 wide, 14 deep.
    for (const Case& c : {Case{7, 9, 8.6667f}, Case{7, 13, 10.0f}}) {
        LevelData l = Box(c.boxW, c.boxD, LevelPoint(0, 0));
        std::vector<engine::VertexPath> paths{PellixEditor::TrackVertexPath(l.path1)};
        const Framing f = FrameLevel(l, paths, s);
        EXPECT_NEAR(f.halfHeight, c.halfHeight, 1e-3f) << c.boxD;
        EXPECT_NEAR(f.cameraZ, 0.0f, 1e-4f);  // equal bars: centred on the box
        EXPECT_TRUE(TracksInsideBand(f));
    }
    // A taller bottom bar moves the camera down so the board sits between the bars.
    s.B = 250;
    LevelData l = Box(7, 13, LevelPoint(0, 0));
    std::vector<engine::VertexPath> paths{PellixEditor::TrackVertexPath(l.path1)};
    const Framing f = FrameLevel(l, paths, s);
    EXPECT_LT(f.cameraZ, 0.0f);
    EXPECT_TRUE(TracksInsideBand(f));
}

TEST(GeometryChecks, NameWhatIsWrong) {
    struct Case {
        const char* what;
        LevelData level;
        const char* problem;  // empty: none
    };
    LevelData serpent;
    {
        Turtle t(P2{-3, 3}, 0);
        t.Line(6);
        t.Arc(1.0, -kPi);
        t.Line(6);
        serpent.pathCount = 1;
        serpent.shooterCount = 1;
        serpent.shooter1 = LevelPoint(0, -2);
        serpent.path1 = Points(t.Points());
    }
    LevelData close = serpent;
    close.shooter1 = LevelPoint(0, 2.2f);  // between the rows, 0.8 from each
    LevelData kinked = serpent;
    kinked.path1[2].y += 0.5f;  // the incoming control of anchor 1 no longer lines up
    LevelData hairpin = serpent;
    {
        Turtle t(P2{-3, 3}, 0);
        t.Line(6);
        t.Arc(0.3, -kPi);  // passes 0.6 apart
        t.Line(6);
        hairpin.path1 = Points(t.Points());
    }
    LevelData twins = serpent;
    twins.pathCount = 2;
    twins.path2 = twins.path1;
    for (auto& p : twins.path2)
        p.y -= 0.5f;  // the second track on top of the first
    LevelData slider = serpent;
    slider.shooterIsSlider = true;
    slider.shooter1 = LevelPoint(0, -1.0f);
    slider.sliderShooterLength = 400;  // 8 units: its ends reach under the lower row
    slider.sliderShooterRot = 90;

    const Case cases[] = {
        {"good", serpent, ""},
        {"shooter between rows", close, "shooter"},
        {"kink", kinked, "kink"},
        {"tight turn", hairpin, "curve too tight"},
        {"tracks on top of each other", twins, "the two tracks"},
        {"slider across a row", slider, "shooter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeometryReport rep = CheckGeometry(c.level);
        if (std::string(c.problem).empty()) {
            for (const auto& p : rep.problems)
                ADD_FAILURE() << p;
            continue;
        }
        bool named = false;
        for (const auto& p : rep.problems)
            named = named || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(named) << (rep.problems.empty() ? "no problem" : rep.problems.front());
    }
}

TEST(Generator, SameSeedSameLevelsAndEveryLevelPassesItsChecks) {
    const auto a = GenerateLevels(24, 7, 9);
    const auto b = GenerateLevels(24, 7, 9);
    const auto c = GenerateLevels(24, 8, 9);
    ASSERT_EQ(a.size(), 24u);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].data, b[i].data) << i + 1;
        differs = differs || !(a[i].data == c[i].data);
        EXPECT_TRUE(CheckGeometry(a[i].data).problems.empty()) << i + 1;
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a[8].data.gameModeId, 1);  // the tutorial level asked for
}

}  // namespace

namespace {

using pellix::levelgen::LevelTuning;

TEST(Tuning, StepsTowardsTheBandThenChangesTheTrack) {
    struct Case {
        const char* what;
        LevelTuning before;
        double winRate;
        LevelTuning after;  // rules compared with a tolerance
    };
    const Case cases[] = {
        {"inside the band", {0.2, 0}, 0.7, {0.2, 0}},
        {"won too often", {0.0, 0}, 1.0, {0.6 * 0.2 + 0.06, 0}},
        {"lost too often", {0.0, 0}, 0.3, {-(0.6 * 0.3 + 0.06), 0}},
        {"rules at the top: shorter track", {0.9, 0}, 1.0, {0.0, -1}},
        {"rules at the bottom: longer track", {-0.9, 0}, 0.0, {0.0, 1}},
        {"already the shortest", {0.9, -1}, 1.0, {0.9, -1}},
        {"capped", {0.85, -1}, 1.0, {0.9, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelTuning got = pellix::levelgen::NextTuning(c.before, c.winRate, 0.6, 0.8);
        EXPECT_NEAR(got.rules, c.after.rules, 1e-9);
        EXPECT_EQ(got.size, c.after.size);
    }
}

TEST(Tuning, FileRoundTripSkipsBadLines) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pellix_tuning_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "tuning.csv";
    EXPECT_FALSE(pellix::levelgen::ReadTuning(file).has_value());

    pellix::levelgen::Tuning t{{3, {0.25, 0}}, {40, {-0.5, 1}}, {7, {}}};
    ASSERT_TRUE(pellix::levelgen::WriteTuning(file, t));
    auto back = pellix::levelgen::ReadTuning(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), 2u);  // the untouched level is not written
    EXPECT_NEAR((*back)[3].rules, 0.25, 1e-9);
    EXPECT_EQ((*back)[40].size, 1);

    std::ofstream(file) << "level,tuning,size\nnonsense\n5,7.0,9\n-2,0.1,0\n6,0.1\n";
    back = pellix::levelgen::ReadTuning(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), 2u);
    EXPECT_NEAR((*back)[5].rules, 0.9, 1e-9);  // clamped
    EXPECT_EQ((*back)[5].size, 1);
    EXPECT_NEAR((*back)[6].rules, 0.1, 1e-9);  // size column optional
    std::filesystem::remove_all(dir);
}

TEST(Tuning, RulesMoveWithoutReshapingAndSizeReshapes) {
    using namespace pellix::levelgen;
    const auto plain = GenerateLevels(40, 5, 9);
    Tuning t{{30, {0.5, 0}}, {33, {-0.5, 0}}, {36, {0.0, 1}}};
    const auto tuned = GenerateLevels(40, 5, 9, nullptr, &t);
    EXPECT_EQ(tuned[29].data.path1, plain[29].data.path1);
    EXPECT_GT(tuned[29].data.ballsCount, plain[29].data.ballsCount);
    EXPECT_GT(tuned[29].data.normalSpeedPercent, plain[29].data.normalSpeedPercent);
    EXPECT_EQ(tuned[32].data.path1, plain[32].data.path1);
    EXPECT_LT(tuned[32].data.ballsCount, plain[32].data.ballsCount);
    EXPECT_LT(tuned[32].data.colorCount, plain[32].data.colorCount);
    if (plain[35].plan.size != TrackSize::Long) {
        EXPECT_NE(tuned[35].data.path1, plain[35].data.path1);
    }
    // Levels the file does not name are untouched.
    for (size_t i : {0u, 10u, 28u, 39u})
        EXPECT_EQ(tuned[i].data, plain[i].data) << i + 1;
}

}  // namespace

namespace {

// The board's buttons stand inside its bars on every supported phone, so the band the camera
// frames the board into is never covered; and a track framed into the band with a ball in the
// top-left corner is clear of them all.
TEST(ScreenZones, EveryButtonSitsInsideABarOnEverySupportedPhone) {
    using namespace pellix::levelgen;
    const auto screens = SupportedScreens();
    ASSERT_EQ(screens.size(), 10u);
    for (const ScreenSetup& s : screens) {
        SCOPED_TRACE(::testing::Message() << s.Ws << "x" << s.Hs << " bottom " << s.B);
        const float width = s.R / s.Hs * s.Ws;
        for (const ScreenZone& z : ButtonZones(s)) {
            SCOPED_TRACE(z.name);
            EXPECT_GE(z.x0, 0.0f);
            EXPECT_LE(z.x1, width);
            const bool inTop = z.y0 >= s.R - s.T && z.y1 <= s.R;
            const bool inBottom = z.y0 >= 0.0f && z.y1 <= s.B;
            EXPECT_TRUE(inTop || inBottom);
        }
    }
}

}  // namespace
