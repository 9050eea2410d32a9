// The editor's rule checks against the board itself: wherever the built board has its pause
// button over a track, the editor warns of it.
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

bool Warns(const std::vector<std::string>& warnings, const std::string& what) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(what) != std::string::npos; });
}

TEST(RuleWarnings, ATrackUnderTheBoardsPauseButtonIsFlagged) {
    GameSettings settings;
    ASSERT_TRUE(DesignerData::LoadGameSettings(DesignerData::DataDir(), settings).ok);
    StaticData::gameSettings = &settings;
    int boardHits = 0;
    for (int level = 3; level <= 40; ++level) {
        SCOPED_TRACE(level);
        bool underButton = false;
        HeadlessOptions o;
        o.level = level;
        o.maxSeconds = 0.1f;
        o.afterFrame = [&](GameManager& gm) {
            for (const auto& path : gm._Paths)
                for (float d = 0; d < path.Length(); d += 0.1f) {
                    const auto s = gm.mainCamera->WorldToScreenPoint(path.GetPointAtDistance(d));
                    underButton =
                        underButton || engine::UI::RaycastScreenPoint({s.x, s.y}) != nullptr;
                }
            return false;
        };
        ASSERT_TRUE(PlayLevelHeadless(o).built);
        const auto warnings = PellixEditor::RuleWarnings(settings.levels[size_t(level - 1)]);
        if (underButton) {
            boardHits += 1;
            EXPECT_TRUE(Warns(warnings, "under the pause button"));
        }
    }
    StaticData::ResetForTests();
    EXPECT_GT(boardHits, 0);  // the check is not vacuous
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
