// Building a board from a level record: tracks, road meshes, gates, markers, crossings,
// platforms and slider, camera framing, theme, rules and the top bar.
#include <gtest/gtest.h>

#include <cmath>

#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/Background.h"
#include "board/LevelBuilder.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "board/harness/BoardHarness.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace pellix::testing_board {
namespace {

using engine::Vector3;

constexpr float kEps = 1e-3f;

TEST(CameraFraming, ExampleScreenIsWidthOrHeightLimited) {
    struct Case {
        float W, D, expected;
    };
    // R = 1000, T = B = 150 on a 1080 x 2340 screen: C ~ 461.5, F = 700, so the width limit
    // sits at D ~ 12.13.
    const Case cases[] = {
        {8.0f, 10.0f, 8.0f * 2340.0f / 1080.0f * 0.5f},  // width-limited, ~8.667
        {8.0f, 14.0f, 10.0f},                            // height-limited
        {8.0f, 12.0f, 8.0f * 2340.0f / 1080.0f * 0.5f},  // just under the limit
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LevelBuilder::CameraHalfHeight(1000, 150, 150, 1080, 2340, c.W, c.D),
                    c.expected, kEps)
            << "W " << c.W << " D " << c.D;
    }
    EXPECT_NEAR(LevelBuilder::CameraHalfHeight(1000, 150, 150, 1080, 2340, 8, 10), 8.667f, 1e-3f);
    // Equal bars leave the camera over the box centre; a taller bottom bar pushes it down.
    EXPECT_FLOAT_EQ(LevelBuilder::CameraZShift(1000, 150, 150, 10), 0.0f);
    EXPECT_FLOAT_EQ(LevelBuilder::CameraZShift(1000, 100, 200, 10), -1.0f);
}

TEST(CameraFraming, BoxTakesTracksAndPlatformSquares) {
    LevelData level = StraightLevel();
    // A straight track whose vertices span x in [-4, 2], z in [-6, 5].
    level.path1 = {{-4, -6}, {-2, -2.3333f}, {0, 1.3333f}, {2, 5}};
    level.shooter1 = {3, -2};
    BoardHarness h(level);
    const LevelBuilder& b = h.builder();
    EXPECT_NEAR(b.boxMinX, -4.0f, kEps);
    EXPECT_NEAR(b.boxMaxX, 3.5f, kEps);
    EXPECT_NEAR(b.boxMinZ, -6.0f, kEps);
    EXPECT_NEAR(b.boxMaxZ, 5.0f, kEps);
    // Bars of 150 at both ends: camera over the box centre, ten units up.
    const Vector3 cam = h.gm().mainCamera->position();
    EXPECT_NEAR(cam.x, -0.25f, kEps);
    EXPECT_NEAR(cam.y, 10.0f, kEps);
    EXPECT_NEAR(cam.z, -0.5f, kEps);
    // W = 8.5, D = 12: width-limited on the default screen.
    EXPECT_NEAR(h.gm().mainCamera->orthographicSize, 8.5f * 2340.0f / 1080.0f * 0.5f, kEps);
}

TEST(RoadMesh, EightVerticesPerPathVertexAndThreeSubMeshes) {
    BoardHarness h(StraightLevel(10.0f));
    const engine::VertexPath& path = h.gm()._Paths[0];
    const int n = path.NumPoints();
    ASSERT_GE(n, 2);
    const engine::Mesh& mesh = *h.builder().pathMeshes[0];
    ASSERT_EQ(static_cast<int>(mesh.vertices.size()), 8 * n);
    ASSERT_EQ(mesh.SubMeshCount(), 3);
    EXPECT_TRUE(mesh.IsValid());
    const auto& top = mesh.GetTriangles(0);
    const auto& under = mesh.GetTriangles(1);
    const auto& side = mesh.GetTriangles(2);
    ASSERT_EQ(static_cast<int>(top.size()), 6 * (n - 1));
    ASSERT_EQ(static_cast<int>(under.size()), 6 * (n - 1));
    ASSERT_EQ(static_cast<int>(side.size()), 12 * (n - 1));
    EXPECT_EQ(std::vector<int>(top.begin(), top.begin() + 6), (std::vector<int>{0, 8, 1, 1, 8, 9}));
    EXPECT_EQ(std::vector<int>(under.begin(), under.begin() + 6),
              (std::vector<int>{11, 10, 3, 3, 10, 2}));
    EXPECT_EQ(std::vector<int>(side.begin(), side.begin() + 12),
              (std::vector<int>{4, 6, 14, 12, 4, 14, 5, 15, 7, 13, 15, 5}));
    // The second quad is the first moved on by eight vertices.
    if (n > 2) {
        EXPECT_EQ(top[6], 8);
    }

    // The straight track runs along +x: right = up x tangent points to -z here.
    const Vector3 p0(path.GetPoint(0).x, path.GetPoint(0).y, path.GetPoint(0).z);
    EXPECT_NEAR(Vector3::Distance(mesh.vertices[0], mesh.vertices[1]), 0.3f, kEps);
    EXPECT_NEAR(mesh.vertices[0].y - mesh.vertices[2].y, 0.1f, kEps);
    EXPECT_NEAR(Vector3::Distance((mesh.vertices[0] + mesh.vertices[1]) * 0.5f, p0), 0.0f, kEps);
    EXPECT_EQ(mesh.vertices[4], mesh.vertices[0]);
    EXPECT_EQ(mesh.normals[0], Vector3::up());
    EXPECT_EQ(mesh.normals[2], Vector3::down());
    EXPECT_EQ(mesh.normals[4], -mesh.normals[5]);
    // Texture coordinates: (0, t) and (1, t) with t the fraction of length; the rest (0, 0).
    const int last = 8 * (n - 1);
    EXPECT_FLOAT_EQ(mesh.uv[0].y, 0.0f);
    EXPECT_FLOAT_EQ(mesh.uv[1].x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.uv[last].y, 1.0f);
    EXPECT_FLOAT_EQ(mesh.uv[last + 3].x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.uv[last + 3].y, 0.0f);
    // The road object sits one unit below the board.
    EXPECT_NEAR(h.builder().pathMeshesGO[0]->transform()->position().y, -1.0f, kEps);
}

TEST(Tracks, SegmentsTakeTheStoredPointsExactly) {
    LevelData level = TwoTrackLevel();
    BoardHarness h(level);
    const auto& creators = h.builder().pathCreators;
    ASSERT_EQ(creators.size(), 2u);
    for (int t = 0; t < 2; ++t) {
        const auto& stored = t == 0 ? level.path1 : level.path2;
        const engine::BezierPath& bezier = creators[t]->GetBezierPath();
        ASSERT_EQ(bezier.NumPoints(), static_cast<int>(stored.size()));
        for (int i = 0; i < bezier.NumPoints(); ++i) {
            EXPECT_FLOAT_EQ(bezier.GetPoint(i).x, stored[i].x);
            EXPECT_FLOAT_EQ(bezier.GetPoint(i).y, 0.0f);
            EXPECT_FLOAT_EQ(bezier.GetPoint(i).z, stored[i].y);
        }
    }
    // A record of exactly four points is one segment.
    BoardHarness one(StraightLevel());
    EXPECT_EQ(one.builder().pathCreators[0]->GetBezierPath().NumSegments(), 1);
}

TEST(Gates, EntranceExitAndSixMarkersBeforeTheExit) {
    BoardHarness h(StraightLevel(12.0f));
    const LevelBuilder& b = h.builder();
    ASSERT_EQ(b.entranceSR.size(), 1u);
    const Vector3 entrance = b.entranceSR[0]->transform()->position();
    const Vector3 exit = b.exitSR[0]->transform()->position();
    EXPECT_NEAR(entrance.x, 0.0f, kEps);
    EXPECT_NEAR(entrance.y, 0.8f, kEps);
    EXPECT_NEAR(exit.x, 12.0f, kEps);
    EXPECT_NEAR(exit.y, 0.8f, kEps);
    // The entrance faces along the track, the exit back along it.
    EXPECT_NEAR(b.entranceSR[0]->transform()->forward().x, 1.0f, kEps);
    EXPECT_NEAR(b.exitSR[0]->transform()->forward().x, -1.0f, kEps);
    ASSERT_EQ(b.groundMarkers.size(), 6u);
    for (int j = 1; j <= 6; ++j) {
        EXPECT_NEAR(b.groundMarkers[j - 1]->position().x, 12.0f - 0.5f * j, kEps);
        EXPECT_NEAR(b.groundMarkers[j - 1]->forward().x, -1.0f, kEps);
    }
}

TEST(Crossings, PairsSplitIntoTunnelsAndBridgesInTrackOrder) {
    LevelData level = TwoTrackLevel();
    level.crosses1 = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};  // three crossings
    level.crosses2 = {7.0f, 8.0f};
    BoardHarness h(level);
    const GameManager& gm = h.gm();
    EXPECT_EQ(gm._Tunnels[0], (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(gm._Bridges[0], (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(gm._Tunnels[1], (std::vector<float>{7}));
    EXPECT_EQ(gm._Bridges[1], (std::vector<float>{8}));
    EXPECT_EQ(gm.crossesCounts, (std::vector<int>{3, 1}));
    const auto& bridges = h.builder().bridgesSR;
    ASSERT_EQ(bridges.size(), 4u);
    EXPECT_EQ(bridges[2]->gameObject()->name(), "Bridge_0_2");
    EXPECT_EQ(bridges[3]->gameObject()->name(), "Bridge_1_0");
    const auto q = gm._Paths[1].GetPointAtDistance(8.0f);
    const Vector3 at = bridges[3]->transform()->position();
    EXPECT_NEAR(at.x, q.x, kEps);
    EXPECT_NEAR(at.y, 1.1f, kEps);
    EXPECT_NEAR(at.z, q.z, kEps);
}

TEST(Platforms, FixedPlatformsAndTheShooterOnPlatformZero) {
    BoardHarness h(TwoTrackLevel());
    const GameManager& gm = h.gm();
    ASSERT_EQ(gm.shooterCount, 2);
    ASSERT_EQ(gm.shooterPlatforms.size(), 2u);
    const Vector3 p0 = gm.shooterPlatforms[0]->trans->position();
    const Vector3 p1 = gm.shooterPlatforms[1]->trans->position();
    EXPECT_EQ(p0, Vector3(-1.5f, -0.5f, 0.0f));
    EXPECT_EQ(p1, Vector3(1.5f, -0.5f, 0.0f));
    EXPECT_EQ(h.shooter().trans->position(), p0 + Vector3(0, 0.5f, 0));
    EXPECT_EQ(h.shooter().currentPlaform, 0);
    EXPECT_FLOAT_EQ(gm.shooterPlatforms[0]->aimSR->color.a, 0.5f);
    EXPECT_FLOAT_EQ(gm.shooterPlatforms[1]->aimSR->color.a, 0.2f);
}

TEST(Platforms, SliderBarAxisHalfLengthAndFacing) {
    LevelData level = StraightLevel();
    level.shooterIsSlider = true;
    level.sliderShooterLength = 200.0f;  // four world units
    level.sliderShooterRot = 0.0f;
    level.shooter1 = {10.0f, -2.0f};
    BoardHarness h(level);
    GameManager& gm = h.gm();
    EXPECT_NEAR(gm.maxSliderDistance, 2.0f, kEps);
    // Turned by 90 degrees from forward: the bar runs along x.
    EXPECT_NEAR(std::fabs(gm.vectorSlider.x), 1.0f, kEps);
    EXPECT_NEAR(gm.vectorSlider.z, 0.0f, kEps);
    Shooter& s = h.shooter();
    EXPECT_EQ(s.trans->position(), Vector3(10.0f, 0.0f, -2.0f));
    // It faces across the bar towards the side of the track's start (z = 5 > -2).
    EXPECT_GT(s.trans->forward().z, 0.9f);
    EXPECT_EQ(gm.defaultSlideRot, s.trans->rotation());

    // A finger beyond the bar's end keeps the shooter at the end.
    gm.fingerWorldPosition = Vector3(20.0f, 0.0f, 3.0f);
    gm.SetShooterOnSlider();
    EXPECT_NEAR(s.posOnSlider.x, 12.0f, kEps);
    EXPECT_NEAR(s.posOnSlider.z, -2.0f, kEps);
    gm.fingerWorldPosition = Vector3(9.0f, 0.0f, 3.0f);
    gm.SetShooterOnSlider();
    EXPECT_NEAR(s.posOnSlider.x, 9.0f, kEps);
    // The slider widens the camera box by its bar plus 0.2.
    EXPECT_NEAR(h.builder().boxMaxX, 20.0f, kEps);
    EXPECT_NEAR(h.builder().boxMinZ, -2.45f, kEps);
}

engine::SpritePtr FakePicture(int heightPx) {
    auto texture = engine::Texture::Solid(4, heightPx, 10, 20, 30);
    return engine::Sprite::Create(texture);
}

TEST(Theme, SnowPicturesAndTheFallbackToPictureZero) {
    struct Case {
        int background;
        int theme;
        bool snow;
    };
    const Case cases[] = {{2, 2, true}, {1, 1, false}, {5, 0, false}};
    for (const Case& c : cases) {
        Background::ResetForTests();
        struct Pictures : BoardPresenter {
            engine::SpritePtr LoadBackground(int id) override {
                return id <= 2 ? FakePicture(200) : nullptr;  // no picture for themes above 2
            }
        } pictures;
        LevelData level = StraightLevel();
        level.bacgrkoundId = c.background;
        HarnessOptions o;
        o.presenter = &pictures;
        BoardHarness h(level, o);
        LevelBuilder& b = h.builder();
        EXPECT_EQ(b.theme, c.theme) << c.background;
        EXPECT_EQ(b.pathMeshesGO[0]->GetComponent<engine::MeshRenderer>()->materials[0],
                  b.pathMaterials[c.theme]);
        EXPECT_EQ(b.entranceSR[0]->sprite, c.snow ? b.snowEntraceSprite : b.rockEntraceSprite);
        EXPECT_EQ(Background::loadedId, c.theme);
        // The picture covers 1.3 times the visible height, below the board.
        const float expected = 2.0f * b.cameraHalfHeight * 100.0f / 200.0f * 1.3f;
        EXPECT_NEAR(b.bgImage->transform()->localScale().x, expected, kEps);
        EXPECT_NEAR(b.bgImage->transform()->position().y, -10.0f, kEps);
    }
    Background::ResetForTests();
}

TEST(Rules, ModesFallBackToClassicWhenTheyCannotBePlayed) {
    {
        LevelData level = StraightLevel(20.0f, 30);
        level.gameModeId = 1;
        level.butterflyIndexes = {31, 40};  // beyond the ball count: never spawned
        BoardHarness h(level);
        EXPECT_EQ(h.gm().gameMode, GameMode::Classic);
        EXPECT_EQ(h.gm().butterflyTarget, 0);
        // The top bar is keyed on the record's mode: the target still shows, with 0.
        EXPECT_TRUE(h.builder().targetModeContainer->gameObject()->activeSelf());
        EXPECT_EQ(h.gm().butterflyTargetText, "0");
    }
    {
        LevelData level = StraightLevel();
        level.gameModeId = 2;
        level.secondsTimer = 0;
        BoardHarness h(level);
        EXPECT_EQ(h.gm().gameMode, GameMode::Classic);
        EXPECT_FALSE(h.builder().butterflyTargetImgRect->gameObject()->activeSelf());
    }
    {
        LevelData level = StraightLevel();
        level.gameModeId = 2;
        level.secondsTimer = 65;
        // Read before the level starts: the clock counts its first second down at once.
        HarnessOptions o;
        o.skipIntro = false;
        BoardHarness h(level, o);
        EXPECT_EQ(h.gm().gameMode, GameMode::Timer);
        EXPECT_EQ(h.gm().timeText, "1:05");
    }
    {
        BoardHarness h(StraightLevel());
        EXPECT_FALSE(h.builder().targetModeContainer->gameObject()->activeSelf());
        // Classic: the main container and the progress bar take the bar's width, less the pause
        // button's room at its left end.
        const float C = 1000.0f / 2340.0f * 1080.0f;
        EXPECT_NEAR(h.builder().topUImainContainer->width(), C - 40.0f - kPauseButtonReserve,
                    0.01f);
        EXPECT_NEAR(h.builder().progressBar->width(), C - 40.0f - kPauseButtonReserve, 0.01f);
    }
}

TEST(Rules, RuleSettersClampAndTheRemoteOverrideApplies) {
    LevelData level = StraightLevel();
    level.colorCount = 9;  // more than the six ball colours
    level.minConsecutive = 0;
    level.maxConsecutive = 0;
    level.fastSpeedPercent = 0.01f;
    level.normalSpeedPercent = 0.0f;
    BoardHarness h(level);
    EXPECT_EQ(h.gm().colorCount, 6);
    EXPECT_EQ(h.gm().minConsecutive, 1);
    EXPECT_EQ(h.gm().maxConsecutive, 1);
    EXPECT_FLOAT_EQ(h.gm().fastSpeedPercent, 0.05f);
    EXPECT_FLOAT_EQ(h.gm().normalSpeedPercent, 0.05f);

    HarnessOptions o;
    o.remote = {{"level5", "12:3:1:2:0.3:0.8::0:0:0:0:0:0:0:0:0:2:0::0:1"}};
    BoardHarness r(StraightLevel(), o);
    EXPECT_EQ(r.gm()._ballTargets, 12);
    EXPECT_EQ(r.gm().colorCount, 3);
}

TEST(Rules, BonusSetUpTakesTheWeightsOnlyWithATwoValueRange) {
    LevelData level = StraightLevel();
    level.reverseBonusChance = 1;
    level.bombBonusChance = 2;
    level.slowBonusChance = 3;
    level.freezeBonusChance = 4;
    level.rainbowBonusChance = 5;
    level.fireBallBonusChance = 6;
    level.arrowBonusChance = 7;
    level.chainBallPercent = 12;
    level.questionBallPercent = 8;
    level.maxSimultaneousBonus = 3;
    level.bonusFrequencyRange = {2.0f, 5.0f};
    {
        BoardHarness h(level);
        const BonusManager& bonus = *h.gm()._BonusManager;
        // Each weight stays with its own kind, in the order the weighted pick walks them.
        EXPECT_EQ(bonus.bonusWeights, (std::vector<BonusWeight>{{BallType::Reverse, 1},
                                                                {BallType::Bomb, 2},
                                                                {BallType::Slow, 3},
                                                                {BallType::Freeze, 4},
                                                                {BallType::Rainbow, 5},
                                                                {BallType::Fireball, 6},
                                                                {BallType::Arrow, 7}}));
        EXPECT_TRUE(bonus.hasBonus);
        EXPECT_GE(bonus.nextBonus, 2.0f);
        EXPECT_LE(bonus.nextBonus, 5.0f);
        EXPECT_EQ(bonus.maxSimultaneousBonus, 3);
    }
    level.bonusFrequencyRange = {2.0f};
    {
        BoardHarness h(level);
        const BonusManager& bonus = *h.gm()._BonusManager;
        EXPECT_TRUE(bonus.bonusWeights.empty());
        EXPECT_FALSE(bonus.hasBonus);
        // Chained and question balls do not depend on the range.
        EXPECT_EQ(bonus.chainBallPercent, 12);
        EXPECT_EQ(bonus.questionBallPercent, 8);
    }
}

TEST(Rules, UnbuildableRecordLeavesAnIdleBoard) {
    LevelData level = StraightLevel();
    level.path1.pop_back();  // three points: not a track
    BoardHarness h(level);
    EXPECT_FALSE(h.gm().boardBuilt);
    h.Step(30);
    EXPECT_TRUE(h.gm().ballsOnPath.empty());
}

}  // namespace
}  // namespace pellix::testing_board
