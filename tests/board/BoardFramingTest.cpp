// Every shipped level built by the board itself, on a 1080 x 2340 screen: the camera the board
// sets up shows every track whole between its top and bottom bars, and the generator's framing
// check agrees with the board's.
#include <gtest/gtest.h>

#include "board/LevelBuilder.h"
#include "board/harness/BoardHarness.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "levelgen/Checks.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"

namespace {

using namespace pellix;

TEST(BoardFraming, EveryShippedLevelShowsItsTracksBetweenTheBars) {
    GameSettings shipped;
    const DataLoadResult load = DesignerData::LoadGameSettings(DesignerData::DataDir(), shipped);
    ASSERT_TRUE(load.ok);
    ASSERT_GE(shipped.levels.size(), 150u);
    for (size_t i = 0; i < shipped.levels.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "level " << i + 1);
        testing_board::HarnessOptions options;
        options.skipIntro = false;  // the framing is done once the board is built
        options.levelOfTutorialButterly = 0;
        testing_board::BoardHarness h(shipped.levels[i], options);
        ASSERT_TRUE(h.gm().boardBuilt);
        const LevelBuilder& b = h.builder();
        ASSERT_NE(b.sceneCamera, nullptr);
        ASSERT_NE(b.topUIcontainer, nullptr);
        ASSERT_NE(b.bottomUIcontainer, nullptr);
        const float R = b.canvasReferenceHeight;
        const float T = b.topUIcontainer->height(), B = b.bottomUIcontainer->height();
        const float half = b.cameraHalfHeight;
        const engine::Vector3 cam = b.sceneCamera->position();
        const float halfWidth = half * options.screenWidth / options.screenHeight;
        const float top = cam.z + half - 2.0f * half * T / R;
        const float bottom = cam.z - half + 2.0f * half * B / R;
        const float r = levelgen::kBallDiameter * 0.5f;
        for (const engine::VertexPath& path : h.gm()._Paths) {
            const auto& box = path.Bounds();
            EXPECT_GE(box.min.x - r, cam.x - halfWidth);
            EXPECT_LE(box.max.x + r, cam.x + halfWidth);
            EXPECT_GE(box.min.z - r, bottom);
            EXPECT_LE(box.max.z + r, top);
        }

        levelgen::ScreenSetup screen;
        screen.R = R, screen.T = T, screen.B = B;
        const levelgen::Framing mine =
            levelgen::CheckGeometry(shipped.levels[i], {}, screen).framing;
        EXPECT_NEAR(mine.halfHeight, half, 1e-3f);
        EXPECT_NEAR(mine.cameraX, cam.x, 1e-3f);
        EXPECT_NEAR(mine.cameraZ, cam.z, 1e-3f);
    }
}

}  // namespace
