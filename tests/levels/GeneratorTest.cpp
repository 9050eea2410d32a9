// The level generator's framing and shape checks, and its determinism.
#include <gtest/gtest.h>

#include <numbers>

#include "editor/TrackPath.h"
#include "levelgen/Checks.h"
#include "levelgen/Generator.h"
#include "levelgen/Geometry.h"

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
