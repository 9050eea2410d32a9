/*
 * Turns one level record into a playable board by running a fixed chain of steps from Build.
 * ChooseLevel picks and checks the record, the curves made from it become road meshes and the
 * manager's paths, and the gates, markers, bridges and camera are then placed from those paths.
 * Later steps rely on what earlier ones left in shared members: the shooter needs its platforms,
 * the background needs the camera's size and position, and the top bar needs the butterfly target
 * counted with the rules. Moving a step therefore means checking what it reads.
 */
#include "board/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/Background.h"
#include "board/BallKinds.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "board/ShooterPlatform.h"
#include "data/LevelData.h"
#include "data/SaveManager.h"
#include "engine/core/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {

using engine::GameObject;
using engine::Quaternion;
using engine::SpriteRenderer;
using engine::Transform;
using engine::Vector3;

namespace {

// --- Layout of the board's pieces ---
constexpr float kRoadHalfWidth = 0.15f;
constexpr float kRoadThickness = 0.1f;
// The y values act as layers below the camera at 10: background -10, road -1, platforms -0.5,
// gates 0.8, bridges 1.1. Bridges have to stay above gates and both above the road.
constexpr float kRoadHeight = -1.0f;  // road objects sit below the balls
constexpr float kGateHeight = 0.8f;
constexpr float kGateLookAhead = 0.5f;
constexpr float kMarkerSpacing = 0.5f;
constexpr int kMarkersPerTrack = 6;
constexpr float kBridgeHeight = 1.1f;
constexpr float kBridgeLookAhead = 0.55f;
constexpr float kPlatformHeight = -0.5f;
constexpr float kSliderUnits = 0.02f;  // editor units to world units
constexpr float kSliderThickness = 0.5f;
constexpr float kSliderBoundsMargin = 0.2f;
constexpr float kPlatformHalfSize = 0.5f;
constexpr float kCameraHeight = 10.0f;
constexpr float kBackgroundDepth = -10.0f;
constexpr float kBackgroundCover = 1.3f;
constexpr float kTopBarMargin = 40.0f;
constexpr float kTargetGap = 15.0f;
// The shooter: where its two balls are held, relative to its centre.
constexpr float kPrimaryAnchorZ = 0.55f;
constexpr float kSecondaryAnchorZ = -0.35f;
// The riding animal: its feet at the reserve ball, its head towards the aim and clear of the ball
// about to be shot (its face must read above it), about three balls tall (the puppet canvas is 4
// world units at scale 1).
constexpr float kAnimalRideZ = -0.25f;
constexpr float kAnimalRideScale = 0.55f;

Vector3 FromPath(engine::PathVector3 p) {
    return Vector3(p.x, p.y, p.z);
}
engine::PathVector3 ToPath(Vector3 v) {
    return engine::PathVector3(v.x, v.y, v.z);
}

SpriteRenderer* MakePicture(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    return go->AddComponent<SpriteRenderer>();
}

// Turns `t` to face `target` (same height as `t` is expected).
void Face(Transform* t, Vector3 target) {
    // A target within a millionth of a unit gives no usable direction, so the rotation is left as
    // it was.
    if ((target - t->position()).sqrMagnitude() > 1e-12f) t->LookAt(target);
}

}  // namespace

bool LevelBuilder::Build() {
    // Cleared first, so a refused level does not keep the true of an earlier build.
    built = false;
    // The one step that can refuse, and it runs before any scene object is made, so a failure
    // leaves nothing half built.
    if (!ChooseLevel()) return false;
    GeneratePathCreators();
    InstantiateMeshes();
    BuildMeshes();
    AssignPathsToGameManager();
    InstantiateEntrances();
    InstantiateGroundMarkers();
    InstantiateShooterPlatforms();
    InstantiateShooter();
    InstantiateBridges();
    SetCamera();
    SetBackground();
    SetRules();
    SetBonusData();
    BuildTopUI();
    built = true;
    return true;
}

// Step 1
bool LevelBuilder::ChooseLevel() {
    // Without a player record the first level is used.
    const int level = SaveManager::playerData ? SaveManager::playerData->level : 1;
    loadedLevelData = SaveManager::LevelRecordFor(level);
    if (loadedLevelData == nullptr) {
        std::fprintf(stderr, "pellix: no level record for level %d\n", level);
        return false;
    }
    // The override has to come before BuildProblems, so that the values checked are the ones the
    // board is built from.
    const std::string text = GameManager::RemoteConfig(RuleOverrideKey(level));
    if (!text.empty()) ApplyRuleOverride(*loadedLevelData, text);
    const bool tutorial = StaticData::gameSettings != nullptr &&
                          level == StaticData::gameSettings->levelOfTutorialButterly;
    const auto problems = loadedLevelData->BuildProblems(tutorial);
    if (!problems.empty()) {
        // A board cannot be made from this record; the scene stays empty rather than crash.
        for (const auto& p : problems) {
            std::fprintf(stderr, "pellix: level %d cannot be built: %s\n", level, p.c_str());
        }
        // Dropped so that no later code picks up the refused record.
        loadedLevelData = nullptr;
        return false;
    }
    pathCount = loadedLevelData->pathCount;
    return true;
}

// Step 2
void LevelBuilder::GeneratePathCreators() {
    pathCreators.clear();
    for (int i = 0; i < pathCount; ++i) {
        GameObject::Create("Path_" + std::to_string(i), pathCreatorContainer);
        auto creator = std::make_unique<engine::PathCreator>(
            engine::PathSpace::XZ, engine::VertexPathSettings{0.0f, 0.0f, 10.0f});
        engine::BezierPath& bezier = creator->GetBezierPath();
        bezier.SetSpace(engine::PathSpace::XZ);
        // Free mode leaves neighbouring handles alone when a point is set; an aligned or mirrored
        // mode would shift points already copied from the record.
        bezier.SetControlMode(engine::ControlMode::Free);
        const std::vector<LevelPoint>& pts =
            i == 0 ? loadedLevelData->path1 : loadedLevelData->path2;
        auto at = [&](size_t k) { return ToPath(ToWorld(pts[k].x, pts[k].y)); };
        // The first four points are one cubic segment: anchor, two handles, anchor. The path
        // therefore needs at least four points in the record.
        for (int k = 0; k < 4; ++k)
            bezier.SetPoint(k, at(static_cast<size_t>(k)));
        // Each further segment takes three points: two handles, then its end anchor. With 7 points
        // the loop runs once, for 4, 5 and 6; one or two points left over at the end are ignored.
        for (size_t j = 4; j + 2 < pts.size(); j += 3) {
            // The anchor goes in first because the segment must exist before its handles can be
            // set; the handles it was created with are then overwritten by the recorded ones.
            bezier.AddSegmentToEnd(at(j + 2));
            bezier.SetPoint(static_cast<int>(j), at(j));
            bezier.SetPoint(static_cast<int>(j + 1), at(j + 1));
        }
        pathCreators.push_back(std::move(creator));
    }
}

// Step 3
void LevelBuilder::InstantiateMeshes() {
    pathMeshesGO.clear();
    pathMeshes.clear();
    for (int i = 0; i < pathCount; ++i) {
        GameObject* go = GameObject::Create("Road_" + std::to_string(i), pathMeshContainer);
        go->transform()->SetRotation(Quaternion::identity());
        go->transform()->SetPosition(Vector3(0.0f, kRoadHeight, 0.0f));
        go->transform()->SetLocalScale(Vector3::one());
        auto* renderer = go->AddComponent<engine::MeshRenderer>();
        auto mesh = std::make_shared<engine::Mesh>();
        // The renderer and pathMeshes share one mesh object, so BuildMeshes fills the mesh that is
        // already attached to the road.
        renderer->mesh = mesh;
        pathMeshesGO.push_back(go);
        pathMeshes.push_back(mesh);
    }
}

// Step 4
void LevelBuilder::BuildMeshes() {
    for (int i = 0; i < pathCount; ++i) {
        BuildRoadMesh(pathCreators[i]->GetVertexPath(), *pathMeshes[i]);
    }
}

void LevelBuilder::BuildRoadMesh(const engine::VertexPath& path, engine::Mesh& mesh) {
    const int n = path.NumPoints();
    // Eight vertices per path point: 0 and 1 are the top left and right, 2 and 3 the same corners
    // underneath, and 4 to 7 repeat these four for the sides. The repeats are needed because a
    // vertex holds one normal, and the road's edges are sharp.
    const int V = 8 * n;
    mesh.Clear();
    mesh.vertices.resize(static_cast<size_t>(V));
    mesh.normals.resize(static_cast<size_t>(V));
    mesh.uv.resize(static_cast<size_t>(V));
    // A path with no points or a single one has no edges; the max keeps the array sizes from going
    // negative.
    const int edges = std::max(n - 1, 0);
    std::vector<int> road(static_cast<size_t>(6 * edges));
    std::vector<int> under(static_cast<size_t>(6 * edges));
    std::vector<int> side(static_cast<size_t>(12 * edges));
    const Vector3 up = FromPath(path.Up());
    const auto times = path.Times();
    // Index offsets for one stretch of road, where adding 8 reaches the same corner at the next
    // path point. The top is two triangles, 0-8-1 and 1-8-9; in the side table the first six
    // offsets are the left wall and the last six the right.
    static constexpr int m[6] = {0, 8, 1, 1, 8, 9};
    static constexpr int s[12] = {4, 6, 14, 12, 4, 14, 5, 15, 7, 13, 15, 5};
    for (int i = 0; i < n; ++i) {
        // With up (0, 1, 0) and a tangent of (0, 0, 1) this gives (1, 0, 0), the right-hand side
        // when travelling along the path. Swapping the operands would exchange the sides and turn
        // their normals inwards.
        const Vector3 right = Vector3::Cross(up, FromPath(path.GetTangent(i)));
        const Vector3 p = FromPath(path.GetPoint(i));
        const Vector3 a = p - right * kRoadHalfWidth;
        const Vector3 b = p + right * kRoadHalfWidth;
        const int v = 8 * i;
        const Vector3 verts[8] = {a, b, a - up * kRoadThickness, b - up * kRoadThickness,
                                  a, b, a - up * kRoadThickness, b - up * kRoadThickness};
        const Vector3 normals[8] = {up, up, -up, -up, -right, right, -right, right};
        for (int k = 0; k < 8; ++k) {
            mesh.vertices[v + k] = verts[k];
            mesh.normals[v + k] = normals[k];
            mesh.uv[v + k] = engine::Vector2(0.0f, 0.0f);
        }
        // The path's time value goes into the second texture coordinate and the first runs 0 to 1
        // across the road, so a texture follows the curve. Only the two top vertices get this; the
        // others stay at zero.
        const float t = i < static_cast<int>(times.size()) ? times[i] : 0.0f;
        mesh.uv[v] = engine::Vector2(0.0f, t);
        mesh.uv[v + 1] = engine::Vector2(1.0f, t);
        if (i < n - 1) {
            const int k = 6 * i;
            for (int j = 0; j < 6; ++j) {
                // The remainder never alters an index here: the last stretch starts at V - 16 and
                // the largest offset is 15. With 3 points V is 24 and the highest index is 23.
                road[k + j] = (m[j] + v) % V;
                // The top pattern read backwards and moved by 2 gives 11-10-3 and 3-10-2. The
                // reversed winding makes these triangles face down.
                under[k + j] = (m[5 - j] + v + 2) % V;
            }
            for (int j = 0; j < 12; ++j)
                side[2 * k + j] = (s[j] + v) % V;
        }
    }
    // Top, underside and sides are submeshes 0, 1 and 2, so each can be drawn with its own
    // material. The count is set before the triangles are assigned to those slots.
    mesh.SetSubMeshCount(3);
    mesh.SetTriangles(std::move(road), 0);
    mesh.SetTriangles(std::move(under), 1);
    mesh.SetTriangles(std::move(side), 2);
    mesh.RecalculateBounds();
}

// Step 5
void LevelBuilder::AssignPathsToGameManager() {
    gm->_Paths.clear();
    for (auto& creator : pathCreators)
        gm->_Paths.push_back(creator->GetVertexPath());
}

// Step 6
void LevelBuilder::InstantiateEntrances() {
    entranceSR.clear();
    exitSR.clear();
    const Vector3 lift(0.0f, kGateHeight, 0.0f);
    for (int i = 0; i < pathCount; ++i) {
        const engine::VertexPath& path = gm->_Paths[i];
        SpriteRenderer* entrance =
            MakePicture("Entrance_" + std::to_string(i), pathElementContainer);
        entrance->transform()->SetPosition(FromPath(path.GetPoint(0)) + lift);
        // The gate looks at a point half a unit into the track. The same lift is added to the
        // target, so the picture turns about the vertical axis and does not tilt.
        Face(entrance->transform(), FromPath(path.GetPointAtDistance(kGateLookAhead)) + lift);
        SpriteRenderer* exit = MakePicture("Exit_" + std::to_string(i), pathElementContainer);
        exit->transform()->SetPosition(FromPath(path.GetPoint(path.NumPoints() - 1)) + lift);
        // Measured back from the end, so the exit also faces into the track, against the direction
        // of travel.
        Face(exit->transform(),
             FromPath(path.GetPointAtDistance(path.Length() - kGateLookAhead)) + lift);
        entranceSR.push_back(entrance);
        exitSR.push_back(exit);
    }
}

// Step 7
void LevelBuilder::InstantiateGroundMarkers() {
    groundMarkers.clear();
    for (int i = 0; i < pathCount; ++i) {
        const engine::VertexPath& path = gm->_Paths[i];
        const float L = path.Length();
        for (int j = 1; j <= kMarkersPerTrack; ++j) {
            SpriteRenderer* marker = MakePicture(
                "Marker_" + std::to_string(i) + "_" + std::to_string(j), pathElementContainer);
            // Markers are counted back from the exit: on a track 20 long they stand at 19.5, 19.0
            // and so on down to 17.0, each facing the spot half a unit nearer the entrance.
            const float d = L - kMarkerSpacing * static_cast<float>(j);
            marker->transform()->SetPosition(FromPath(path.GetPointAtDistance(d)));
            Face(marker->transform(), FromPath(path.GetPointAtDistance(d - kMarkerSpacing)));
            groundMarkers.push_back(marker->transform());
        }
    }
}

// Step 8
void LevelBuilder::InstantiateShooterPlatforms() {
    const LevelData& level = *loadedLevelData;
    gm->shooterCount = level.shooterCount;
    gm->shooterPlatforms.clear();
    if (level.shooterIsSlider) {
        GameObject* bar = GameObject::Create("SliderBar", shooterContainer);
        auto* platform = bar->AddComponent<ShooterPlatform>();
        platform->trans = bar->transform();
        platform->lineSR = bar->AddComponent<SpriteRenderer>();
        platform->lineSR->sprite = sliderBarSprite;
        // The bar picture's size at scale 1 (a unit square without a picture).
        const engine::Vector2 size = platform->lineSR->size();
        // The picture's size is divided by below, so a missing or zero size is replaced by 1.
        const float w = size.x > 0.0f ? size.x : 1.0f;
        const float h = size.y > 0.0f ? size.y : 1.0f;
        const float length = level.sliderShooterLength * kSliderUnits;
        // Pictures lie flat on the board in this engine, so the bar needs no tilt about x: its
        // length runs along local x and its thickness along local z.
        bar->transform()->SetLocalScale(Vector3(length / w, 1.0f, kSliderThickness / h));
        // The bar is centred on shooter1, so that point is the middle of the slide and not one of
        // its ends.
        bar->transform()->SetPosition(Vector3(level.shooter1.x, kPlatformHeight, level.shooter1.y));
        bar->transform()->SetRotation(Quaternion::Euler(0.0f, level.sliderShooterRot, 0.0f));
        // The bar's length runs along its local x, while forward is z, hence the extra 90 degrees:
        // at rotation 0 the slide direction comes out as (1, 0, 0).
        gm->vectorSlider = Quaternion::AngleAxis(level.sliderShooterRot + 90.0f, Vector3::up()) *
                           Vector3::forward();
        // Half the bar, as travel is measured from its centre: a recorded length of 300 gives 300
        // * 0.02 = 6 world units and a limit of 3 either way.
        gm->maxSliderDistance = length * 0.5f;
        gm->shooterPlatforms.push_back(platform);
        return;
    }
    for (int k = 0; k < level.shooterCount; ++k) {
        const LevelPoint& at = k == 0 ? level.shooter1 : level.shooter2;
        GameObject* go = GameObject::Create("Platform_" + std::to_string(k), shooterContainer);
        auto* platform = go->AddComponent<ShooterPlatform>();
        platform->trans = go->transform();
        platform->aimSR = MakePicture("Aim", go->transform());
        go->transform()->SetPosition(Vector3(at.x, kPlatformHeight, at.y));
        gm->shooterPlatforms.push_back(platform);
    }
}

// Step 9
void LevelBuilder::InstantiateShooter() {
    const LevelData& level = *loadedLevelData;
    GameObject* go = GameObject::Create("Shooter", shooterContainer);
    Transform* t = go->transform();
    GameObject* primary = GameObject::Create("PrimaryAnchor", t);
    primary->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, kPrimaryAnchorZ));
    GameObject* secondary = GameObject::Create("SecondaryAnchor", t);
    secondary->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, kSecondaryAnchorZ));
    GameObject* pivot = GameObject::Create("Pivot", t);
    GameObject* animal = GameObject::Create("AnimalContainer", t);
    animal->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, kAnimalRideZ));
    animal->transform()->SetLocalScale(Vector3(kAnimalRideScale, 1.0f, kAnimalRideScale));
    GameObject* bow = GameObject::Create("Bow", t);
    bow->SetActive(false);

    auto* shooter = go->AddComponent<Shooter>();
    shooter->trans = t;
    shooter->primaryTrans = primary->transform();
    shooter->secondaryTrans = secondary->transform();
    shooter->pivotTrans = pivot->transform();
    shooter->animalContainer = animal->transform();
    shooter->arrowSpriteRenderer = MakePicture("Arrow", t);
    shooter->animalShadowRenderer = MakePicture("AnimalShadow", t);
    shooter->bowObject = bow;
    shooter->gm = gm;
    shooter->ballPool = ballPool;
    shooter->sliderPaddingTop = sliderPaddingTop;
    gm->_Shooter = shooter;

    // Relies on the previous step having made at least one platform; on a slider level this is the
    // bar.
    const Vector3 platform0 = gm->shooterPlatforms[0]->trans->position();
    t->SetPosition(platform0 + sliderPaddingTop);
    shooter->currentPlaform = 0;
    shooter->isSlider = level.shooterIsSlider;
    shooter->SetPlatformAimOpacity();
    if (shooter->isSlider) {
        // Finds the slider's resting direction. The shooter is put for a moment at the point of
        // the bar's line nearest to the start of the first path and turned to that start, which
        // makes it look straight across the bar. Facing the start from the centre would give a
        // slanted direction whenever the start is off to one side.
        const Vector3 q = ToWorld(level.path1[0].x, level.path1[0].y);
        t->SetPosition(GameManager::NearestPointOnLine(platform0, gm->vectorSlider, q));
        Face(t, Vector3(q.x, t->position().y, q.z));
        // Back to the centre of the bar; the rotation just found stays and is stored as the
        // default.
        t->SetPosition(platform0 + sliderPaddingTop);
        gm->defaultSlideRot = t->rotation();
    }
    // The animal the home screen loaded rides the shooter; without one the bow stays.
    if (engine::anim::PuppetModelPtr model = gm->services->RiderModel()) {
        shooter->AssignAnimal(std::move(model), gm->services->RiderAnimal());
    }
}

// Step 10
void LevelBuilder::InstantiateBridges() {
    const LevelData& level = *loadedLevelData;
    // Both lists get an entry per path even when it has no crossings, so they can be indexed by
    // path without a check.
    gm->_Tunnels.assign(pathCount, {});
    gm->_Bridges.assign(pathCount, {});
    // Counts whole tunnel and bridge pairs: five recorded values give 2.
    gm->crossesCounts = {static_cast<int>(level.crosses1.size() / 2),
                         static_cast<int>(level.crosses2.size() / 2)};
    for (int i = 0; i < pathCount; ++i) {
        const std::vector<float>& crosses = i == 0 ? level.crosses1 : level.crosses2;
        // Values alternate, starting with a tunnel: 3, 8.5, 12, 15 puts 3 and 12 in the tunnels
        // and 8.5 and 15 in the bridges. They are distances along the path, so their order in the
        // record matters.
        for (size_t k = 0; k < crosses.size(); ++k) {
            (k % 2 == 1 ? gm->_Bridges[i] : gm->_Tunnels[i]).push_back(crosses[k]);
        }
    }
    bridgesSR.clear();
    const Vector3 lift(0.0f, kBridgeHeight, 0.0f);
    for (int i = 0; i < pathCount; ++i) {
        const engine::VertexPath& path = gm->_Paths[i];
        for (size_t c = 0; c < gm->_Bridges[i].size(); ++c) {
            const float d = gm->_Bridges[i][c];
            SpriteRenderer* bridge = MakePicture(
                "Bridge_" + std::to_string(i) + "_" + std::to_string(c), pathElementContainer);
            bridge->transform()->SetPosition(FromPath(path.GetPointAtDistance(d)) + lift);
            Face(bridge->transform(),
                 FromPath(path.GetPointAtDistance(d + kBridgeLookAhead)) + lift);
            bridgesSR.push_back(bridge);
        }
    }
}

// Step 11
float LevelBuilder::CameraHalfHeight(float R, float T, float B, float Ws, float Hs, float W,
                                     float D) {
    // F is the canvas height left between the bars and C the canvas width, both in canvas units.
    // With R 2000, T and B 200 each and a 1000 by 2000 screen, F is 1600 and C is 1000. A board 10
    // wide then fits by width up to a depth of 16, giving 10 * 2000 / 1000 / 2 = 10. At depth 20
    // the height decides: 2000 * 20 * 0.5 / 1600 = 12.5, so the full view is 25 units and its free
    // part exactly 20.
    const float F = R - (T + B);
    const float C = R / Hs * Ws;
    if (D > W * F / C) return R * D * 0.5f / F;
    return W * Hs / Ws * 0.5f;
}

void LevelBuilder::SetCamera() {
    const LevelData& level = *loadedLevelData;
    // The first rectangle replaces the box members instead of growing them, so values from an
    // earlier build do not widen the view.
    bool first = true;
    auto include = [&](float minX, float maxX, float minZ, float maxZ) {
        if (first) {
            boxMinX = minX, boxMaxX = maxX, boxMinZ = minZ, boxMaxZ = maxZ;
            first = false;
            return;
        }
        boxMinX = std::min(boxMinX, minX);
        boxMaxX = std::max(boxMaxX, maxX);
        boxMinZ = std::min(boxMinZ, minZ);
        boxMaxZ = std::max(boxMaxZ, maxZ);
    };
    for (const engine::VertexPath& path : gm->_Paths) {
        const engine::PathBounds& b = path.Bounds();
        include(b.min.x, b.max.x, b.min.z, b.max.z);
    }
    if (level.shooterIsSlider) {
        // The bar's drawn rectangle, turned with the bar, grown by a margin.
        const Quaternion rot = Quaternion::Euler(0.0f, level.sliderShooterRot, 0.0f);
        const Vector3 along =
            rot * Vector3::right() * (level.sliderShooterLength * kSliderUnits * 0.5f);
        const Vector3 across = rot * Vector3::forward() * (kSliderThickness * 0.5f);
        const Vector3 c = ToWorld(level.shooter1.x, level.shooter1.y);
        // The box around a turned rectangle is the sum of the absolute parts of its two half axes.
        // A bar 6 long at rotation 0 gives 3 + 0 + 0.2 = 3.2 in x and 0 + 0.25 + 0.2 = 0.45 in z.
        const float ex = std::fabs(along.x) + std::fabs(across.x) + kSliderBoundsMargin;
        const float ez = std::fabs(along.z) + std::fabs(across.z) + kSliderBoundsMargin;
        include(c.x - ex, c.x + ex, c.z - ez, c.z + ez);
    } else {
        include(level.shooter1.x - kPlatformHalfSize, level.shooter1.x + kPlatformHalfSize,
                level.shooter1.y - kPlatformHalfSize, level.shooter1.y + kPlatformHalfSize);
        if (level.shooterCount == 2) {
            include(level.shooter2.x - kPlatformHalfSize, level.shooter2.x + kPlatformHalfSize,
                    level.shooter2.y - kPlatformHalfSize, level.shooter2.y + kPlatformHalfSize);
        }
    }

    gm->mainCamera = sceneCamera;
    const float R = canvasReferenceHeight;
    const float T = topUIcontainer != nullptr ? topUIcontainer->height() : 0.0f;
    const float B = bottomUIcontainer != nullptr ? bottomUIcontainer->height() : 0.0f;
    // Screen sizes are divisors in CameraHalfHeight, so zero is raised to 1.
    const float Ws = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float Hs = static_cast<float>(std::max(engine::Screen::height(), 1));
    // The extra unit leaves half a unit free on either side, since path bounds follow the centre
    // line and not the width of what is drawn on it.
    const float W = boxMaxX - boxMinX + 1.0f;
    const float D = boxMaxZ - boxMinZ + 1.0f;
    cameraHalfHeight = CameraHalfHeight(R, T, B, Ws, Hs, W, D);
    Vector3 pos(0.5f * (boxMinX + boxMaxX), kCameraHeight, 0.5f * (boxMinZ + boxMaxZ));
    // Has to follow the size calculation, because the shift takes the final half height as well as
    // the bars.
    pos.z += CameraZShift(R, T, B, cameraHalfHeight);
    if (sceneCamera != nullptr) {
        sceneCamera->orthographicSize = cameraHalfHeight;
        sceneCamera->SetPixelSize(static_cast<int>(Ws), static_cast<int>(Hs));
        // A camera that belongs to no scene object has no transform to move and keeps its own
        // position instead.
        if (sceneCamera->gameObject() != nullptr) {
            sceneCamera->transform()->SetPosition(pos);
        } else {
            sceneCamera->SetStandalonePosition(pos);
        }
    }
}

// Step 12
void LevelBuilder::SetBackground() {
    theme = loadedLevelData->bacgrkoundId;
    engine::SpritePtr picture = Background::GetBackground(theme, *gm->presenter);
    if (!pathMaterials.empty()) {
        // A theme with a picture but no road material of its own keeps the nearest one rather
        // than reading past the material table.
        const int material = std::clamp(theme, 0, static_cast<int>(pathMaterials.size()) - 1);
        for (GameObject* road : pathMeshesGO) {
            road->GetComponent<engine::MeshRenderer>()->SetMaterial(pathMaterials[material]);
        }
    }
    // Theme 2 selects the snow pictures for gates and bridges; every other theme uses the rock
    // set.
    const bool snow = theme == 2;
    for (SpriteRenderer* sr : entranceSR)
        sr->sprite = snow ? snowEntraceSprite : rockEntraceSprite;
    for (SpriteRenderer* sr : exitSR)
        sr->sprite = snow ? snowExitSprite : rockExitSprite;
    for (SpriteRenderer* sr : bridgesSR)
        sr->sprite = snow ? snowBridgeSprite : rockBridgeSprite;
    if (bgImage != nullptr) {
        bgImage->sprite = picture;
        const float pictureHeightPx = picture ? picture->height : 0.0f;
        // Scales the picture to 1.3 times the view height, taking 100 pixels as one world unit.
        // With a half height of 12.5 and a picture 2000 pixels high this is 2500 / 2000 * 1.3 =
        // 1.625. A missing picture gives 1 and avoids the division by zero.
        const float scale = pictureHeightPx > 0.0f ? 2.0f * cameraHalfHeight * 100.0f /
                                                         pictureHeightPx * kBackgroundCover
                                                   : 1.0f;
        // Pictures lie in the board plane here: the picture's height runs along z.
        bgImage->transform()->SetLocalScale(Vector3(scale, 1.0f, scale));
        // Centred under the camera, which is why SetCamera has to run first.
        const Vector3 cam = sceneCamera != nullptr ? sceneCamera->position() : Vector3::zero();
        bgImage->transform()->SetPosition(Vector3(cam.x, kBackgroundDepth, cam.z));
    }
}

// Step 13
void LevelBuilder::SetRules() {
    LevelData& level = *loadedLevelData;
    gm->SetSpeedPercents(level.fastSpeedPercent, level.normalSpeedPercent);
    gm->SetBallRules(level.ballsCount, level.colorCount, level.minConsecutive,
                     level.maxConsecutive);
    gm->gameMode = static_cast<GameMode>(level.gameModeId);
    // An id outside 0 to 2 is no known mode and is played as Classic.
    if (level.gameModeId < 0 || level.gameModeId > 2) gm->gameMode = GameMode::Classic;
    if (gm->scoreManager != nullptr) {
        gm->scoreManager->levelStar2Multiplier = level.star2Multiplier;
        gm->scoreManager->levelStar3Multiplier = level.star3Multiplier;
    }
    if (gm->gameMode == GameMode::Butterfly) {
        const int playerLevel = SaveManager::playerData ? SaveManager::playerData->level : 1;
        gm->isButterflyTuto = StaticData::gameSettings != nullptr &&
                              playerLevel == StaticData::gameSettings->levelOfTutorialButterly;
        // Butterflies placed past the last ball cannot appear, so they do not count towards the
        // target: with 50 balls and indexes 10, 30 and 60 the target is 2.
        int beyond = 0;
        for (int32_t idx : level.butterflyIndexes)
            beyond += idx > level.ballsCount ? 1 : 0;
        gm->butterflyTarget = static_cast<int>(level.butterflyIndexes.size()) - beyond;
        if (gm->isButterflyTuto && !level.butterflyIndexes.empty()) {
            // The tutorial moves its first butterfly to index 4. This is written into the loaded
            // record itself, after the target was counted from the recorded indexes.
            level.butterflyIndexes[0] = 4;
        } else if (gm->butterflyTarget == 0) {
            // With nothing to collect the level has no butterfly goal and falls back to Classic.
            gm->gameMode = GameMode::Classic;
        }
        gm->butterflyIndexes = level.butterflyIndexes;
    } else {
        gm->isButterflyTuto = false;
    }
    if (gm->gameMode == GameMode::Timer) {
        // A timer level without a time likewise falls back to Classic; otherwise the clock is set
        // before DisplayTime shows it.
        if (level.secondsTimer != 0) {
            gm->secondsLeft = static_cast<float>(level.secondsTimer);
            gm->DisplayTime();
        } else {
            gm->gameMode = GameMode::Classic;
        }
    }
}

// Step 14
void LevelBuilder::SetBonusData() {
    const LevelData& level = *loadedLevelData;
    std::vector<BonusWeight> weights;
    // A frequency range that does not hold exactly two values leaves the weights empty, while
    // Initialize is still called with the level's other bonus settings.
    if (level.bonusFrequencyRange.size() == 2) {
        for (BallType kind : TimedBonusDrawOrder())
            weights.push_back({kind, level.*KindOf(kind).weight});
    }
    if (bonusManager != nullptr) {
        bonusManager->Initialize(level.bonusFrequencyRange, weights, level.chainBallPercent,
                                 level.questionBallPercent, level.maxSimultaneousBonus);
    }
}

// Step 15
void LevelBuilder::BuildTopUI() {
    if (topUImainContainer == nullptr) return;
    const float Ws = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float Hs = static_cast<float>(std::max(engine::Screen::height(), 1));
    // The canvas has a fixed reference height, so its width follows the screen's shape: a
    // reference of 2000 on a 1000 by 2000 screen gives 1000. The bar gets what remains after the
    // margin and the room kept for the pause button.
    const float C = canvasReferenceHeight / Hs * Ws;
    const float barWidth = C - kTopBarMargin - kPauseButtonReserve;
    using Axis = engine::RectTransform::Axis;
    const int mode = loadedLevelData->gameModeId;
    if (mode != 1 && mode != 2) {
        if (targetModeContainer != nullptr) targetModeContainer->gameObject()->SetActive(false);
        topUImainContainer->SetSizeWithCurrentAnchors(Axis::Horizontal, barWidth);
    } else {
        // The target box shares the row in modes 1 and 2, so its width and a gap of 15 come off
        // the bar.
        const float target = targetModeContainer != nullptr ? targetModeContainer->width() : 0.0f;
        topUImainContainer->SetSizeWithCurrentAnchors(Axis::Horizontal,
                                                      barWidth - target - kTargetGap);
        if (mode == 2) {
            if (butterflyTargetImgRect != nullptr) {
                butterflyTargetImgRect->gameObject()->SetActive(false);
            }
            if (butterflyTargetTextRect != nullptr) {
                butterflyTargetTextRect->anchoredPosition = engine::Vector2(0.0f, 0.0f);
            }
        } else {
            // Uses the count made by SetRules, so the rules have to be set before this step.
            gm->butterflyTargetText = std::to_string(gm->butterflyTarget);
        }
    }
    // Done last, because the progress bar copies the container's width, which either branch above
    // has just changed.
    if (progressBar != nullptr) {
        progressBar->SetSizeWithCurrentAnchors(Axis::Horizontal, topUImainContainer->width());
    }
}

}  // namespace pellix
