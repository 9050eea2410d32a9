// The editor's rule checks against the board itself: the built board never has a button over a
// track on any supported phone, and the editor's warnings agree.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/HeadlessPlay.h"
#include "board/GameManager.h"
#include "editor/core/EditorWarnings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace {

using namespace pellix;
using engine::Vector2;

bool Warns(const std::vector<std::string>& warnings, const std::string& what) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(what) != std::string::npos; });
}

// Whether the built board, on a screen of w x h pixels, has a button over a point of a track.
bool BoardShowsTrackUnderAButton(int level, int w, int h) {
    bool under = false;
    HeadlessOptions o;
    o.level = level;
    o.maxSeconds = 0.1f;
    o.screenWidth = w;
    o.screenHeight = h;
    o.afterFrame = [&](GameManager& gm) {
        for (const auto& path : gm._Paths)
            for (float d = 0; d < path.Length(); d += 0.1f) {
                const auto s = gm.mainCamera->WorldToScreenPoint(path.GetPointAtDistance(d));
                under = under || engine::UI::RaycastScreenPoint({s.x, s.y}) != nullptr;
            }
        return false;
    };
    EXPECT_TRUE(PlayLevelHeadless(o).built);
    return under;
}

// A rectangle of straight track whose box matches the band between the bars on a 9:19.5 phone:
// its top-left corner is where a button inside the band would cover it.
LevelData TrackInTheTopLeftCorner(const LevelData& base) {
    LevelData l = base;
    const Vector2 corners[4] = {{3.3f, -5.25f}, {3.3f, 5.25f}, {-3.3f, 5.25f}, {-3.3f, -5.25f}};
    l.path1 = {corners[0]};
    for (int i = 0; i < 3; ++i) {
        const Vector2 a = corners[i], b = corners[i + 1];
        l.path1.push_back(a + (b - a) * (1.0f / 3.0f));
        l.path1.push_back(a + (b - a) * (2.0f / 3.0f));
        l.path1.push_back(b);
    }
    l.path2.clear();
    l.pathCount = 1;
    l.crosses1.clear();
    l.crosses2.clear();
    l.shooterIsSlider = false;
    l.shooterCount = 1;
    l.shooter1 = {0.0f, 0.0f};
    return l;
}

struct Phone {
    int w, h;
};
constexpr Phone kPhones[] = {{1080, 1920}, {1080, 2340}, {1080, 2460}};

TEST(RuleWarnings, TheEditorWarnsWhereverTheBoardPutsAButtonOverATrack) {
    GameSettings settings;
    ASSERT_TRUE(DesignerData::LoadGameSettings(DesignerData::DataDir(), settings).ok);
    StaticData::InstallGameSettings(&settings);
    // The shipped table: no board shows a track under a button, and the editor agrees.
    for (int level = 3; level <= 40; ++level) {
        SCOPED_TRACE(level);
        const auto warnings = PellixEditor::RuleWarnings(settings.levels[size_t(level - 1)]);
        EXPECT_FALSE(Warns(warnings, "runs under the pause button"));
        for (const Phone& p : kPhones)
            EXPECT_FALSE(BoardShowsTrackUnderAButton(level, p.w, p.h)) << p.w << "x" << p.h;
    }
    // A track filling the band's top-left corner: the pause button sits in the bar, so the board
    // shows it uncovered on every phone, and the editor names no button either.
    settings.levels[2] = TrackInTheTopLeftCorner(settings.levels[2]);
    const auto warnings = PellixEditor::RuleWarnings(settings.levels[2]);
    EXPECT_FALSE(Warns(warnings, "runs under the"));
    EXPECT_FALSE(Warns(warnings, "lies under the"));
    for (const Phone& p : kPhones)
        EXPECT_FALSE(BoardShowsTrackUnderAButton(3, p.w, p.h)) << p.w << "x" << p.h;
    StaticData::ResetForTests();
}

TEST(RuleWarnings, TheLevelReadersRulesComeFirst) {
    LevelData l;
    l.pathCount = 3;
    l.shooterCount = 1;
    l.path1 = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}};
    const auto w = PellixEditor::RuleWarnings(l);
    EXPECT_TRUE(Warns(w, "pathCount is 3"));
    EXPECT_TRUE(Warns(w, "path1 has 5 points"));
}

}  // namespace
