#pragma once
// Turns the level record into a playable board when the board scene loads: tracks and their road
// meshes, gates, exit markers, crossings, shooter platforms (or the slider) and the shooter, the
// camera framing, the theme, and the level's rules handed to GameManager and BonusManager.
#include <memory>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/path/PathCreator.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Camera;
class GameObject;
class MeshRenderer;
class RectTransform;
class SpriteRenderer;
class Transform;
}  // namespace pellix::engine

namespace pellix {

struct LevelData;
class GameManager;
class BonusManager;
class BallPool;

// The pause button lives in the top bar's left end, so no board ever runs under it: the bar's
// score row and star bar start after it.
inline constexpr float kPauseButtonSize = 76.0f;
inline constexpr float kPauseButtonMargin = 12.0f;
inline constexpr float kPauseButtonReserve = kPauseButtonSize + kPauseButtonMargin;

class LevelBuilder : public engine::Behaviour {
public:
    LevelData* loadedLevelData = nullptr;
    int pathCount = 0;
    GameManager* gm = nullptr;
    BonusManager* bonusManager = nullptr;
    BallPool* ballPool = nullptr;

    std::vector<std::unique_ptr<engine::PathCreator>> pathCreators;
    std::vector<engine::GameObject*> pathMeshesGO;
    std::vector<engine::MeshPtr> pathMeshes;
    std::vector<engine::SpriteRenderer*> entranceSR;
    std::vector<engine::SpriteRenderer*> exitSR;
    std::vector<engine::SpriteRenderer*> bridgesSR;  // all tracks' bridges in track order
    std::vector<engine::Transform*> groundMarkers;   // six per track, nearest the exit first
    engine::Vector3 sliderPaddingTop{0.0f, 0.5f, 0.0f};

    // Parents and scene references (set by the board scene).
    engine::Transform* pathCreatorContainer = nullptr;
    engine::Transform* pathMeshContainer = nullptr;
    engine::Transform* shooterContainer = nullptr;
    engine::Transform* pathElementContainer = nullptr;
    engine::Camera* sceneCamera = nullptr;
    engine::SpriteRenderer* bgImage = nullptr;
    engine::SpritePtr rockEntraceSprite, rockExitSprite, rockBridgeSprite;
    engine::SpritePtr snowEntraceSprite, snowExitSprite, snowBridgeSprite;
    engine::SpritePtr sliderBarSprite;
    std::vector<engine::MaterialPtr> pathMaterials;  // by theme number
    engine::RectTransform* topUIcontainer = nullptr;
    engine::RectTransform* bottomUIcontainer = nullptr;
    float canvasReferenceHeight = 1000.0f;  // the canvas scaler's reference height
    engine::RectTransform* topUImainContainer = nullptr;
    engine::RectTransform* progressBar = nullptr;
    engine::RectTransform* targetModeContainer = nullptr;
    engine::RectTransform* butterflyTargetImgRect = nullptr;
    engine::RectTransform* butterflyTargetTextRect = nullptr;

    // Results of the framing, kept for tests and the background.
    float cameraHalfHeight = 0.0f;
    float boxMinX = 0, boxMaxX = 0, boxMinZ = 0, boxMaxZ = 0;
    int theme = 0;
    bool built = false;  // false when the record could not be built

    // Runs every build step once. Returns false (building nothing) when there is no record for
    // the player's level or it breaks the rules a board needs.
    bool Build();

    // --- Build steps, in order ---
    bool ChooseLevel();
    void GeneratePathCreators();
    void InstantiateMeshes();
    void BuildMeshes();
    void AssignPathsToGameManager();
    void InstantiateEntrances();
    void InstantiateGroundMarkers();
    void InstantiateShooterPlatforms();
    void InstantiateShooter();
    void InstantiateBridges();
    void SetCamera();
    void SetBackground();
    void SetRules();
    void SetBonusData();
    void BuildTopUI();

    // --- The arithmetic of the steps, on its own ---
    // Fills a road mesh along a sampled track: 8 vertices per path vertex and three sub-meshes
    // (0 top, 1 underside, 2 sides).
    static void BuildRoadMesh(const engine::VertexPath& path, engine::Mesh& mesh);
    // Orthographic half-height that frames a board of width W and depth D between the top and
    // bottom bars (canvas units R, T, B) on a screen of Ws x Hs pixels.
    static float CameraHalfHeight(float R, float T, float B, float Ws, float Hs, float W, float D);
    // Shift of the camera along z that centres the board between the bars.
    static float CameraZShift(float R, float T, float B, float halfHeight) {
        return -(B - T) / R * halfHeight;
    }
    // A point (x, y) of the record as a board point.
    static engine::Vector3 ToWorld(float x, float y) { return engine::Vector3(x, 0.0f, y); }
};

}  // namespace pellix
