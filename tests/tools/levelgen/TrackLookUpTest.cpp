// Every shipped level's tracks, sampled as the board samples them, place a point at any distance
// exactly where a binary search over the cumulative lengths does, so the arc-length table
// changes nothing a level plays.
#include <gtest/gtest.h>

#include "editor/TrackPath.h"
#include "engine/path/SearchReference.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"

namespace {

using namespace pellix;
using engine::EndOfPathInstruction;

TEST(ShippedTracks, PointAtDistanceIsTheBinarySearchsToTheBit) {
    GameSettings settings;
    const DataLoadResult load = DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    ASSERT_TRUE(load.ok);
    ASSERT_GE(settings.levels.size(), 150u);
    long lookUps = 0;
    for (size_t i = 0; i < settings.levels.size(); ++i) {
        const LevelData& level = settings.levels[i];
        for (int t = 0; t < level.pathCount; ++t) {
            SCOPED_TRACE(::testing::Message() << "level " << i + 1 << " track " << t + 1);
            const engine::VertexPath vp =
                PellixEditor::TrackVertexPath(t == 0 ? level.path1 : level.path2);
            ASSERT_GE(vp.NumPoints(), 2);
            int hint = 0;
            for (const float d : engine::testing::ProbeDistances(vp, 100 + i, 2000)) {
                for (EndOfPathInstruction end :
                     {EndOfPathInstruction::Loop, EndOfPathInstruction::Stop}) {
                    const engine::Vector3 expected = engine::testing::PointBySearch(vp, d, end);
                    ASSERT_TRUE(engine::testing::SameBits(vp.GetPointAtDistance(d, end), expected))
                        << "d = " << d;
                    ASSERT_TRUE(
                        engine::testing::SameBits(vp.GetPointAtDistance(d, hint, end), expected))
                        << "d = " << d << " (hinted)";
                    ++lookUps;
                }
            }
        }
    }
    EXPECT_GT(lookUps, 0);
}

}  // namespace
