/*
 * Builds the whole board scene in code, without a scene asset. Register stores a builder callback
 * with the scene manager; when it runs, Build creates one object tree under "Board", adds the
 * components and wires them to each other. The order matters: the pool, bonus, score, effects and
 * rating components must exist before the GameManager that takes them, their links back to it come
 * after, and the LevelBuilder runs last, once its references are set. Its result ends up in the
 * controller's boardBuilt.
 */
#include "board/BoardScene.h"

#include <cmath>
#include <memory>

#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/GameManager.h"
#include "board/LevelBuilder.h"
#include "board/ParticleManager.h"
#include "board/ScoreManager.h"
#include "difficulty/RatePerformance.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// --- What the designer's scene configures ---
constexpr float kBallScale = 0.5f;  // the ball template's scale: the ball diameter
// Canvas units, not pixels. With the two bars below taking 150 each, 700 of the 1000 units of
// height remain between them.
constexpr float kCanvasReferenceHeight = 1000.0f;
constexpr float kTopBarHeight = 150.0f;
constexpr float kBottomBarHeight = 150.0f;
constexpr float kTargetModeWidth = 160.0f;
constexpr int kSphereRings = 6;
constexpr int kSphereSegments = 10;

// Display colours of the six ball colours and their inner-shadow tints.
const Color kBallColors[6] = {
    Color(0.90f, 0.20f, 0.20f), Color(0.20f, 0.55f, 0.95f), Color(0.25f, 0.80f, 0.30f),
    Color(0.98f, 0.82f, 0.15f), Color(0.65f, 0.30f, 0.85f), Color(0.98f, 0.55f, 0.15f),
};

// With 6 rings and 10 segments this gives 7 * 11 = 77 vertices and 6 * 10 * 2 = 120 triangles,
// shared by all the balls of the pool.
engine::MeshPtr MakeBallMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    // A unit-diameter sphere; the ball's scale makes it D wide.
    for (int r = 0; r <= kSphereRings; ++r) {
        const float phi = 3.1415927f * static_cast<float>(r) / kSphereRings;
        // Runs to kSphereSegments inclusive: the last column lies on the first but has u = 1
        // instead of 0. Without it the texture would run backwards across the closing strip.
        for (int s = 0; s <= kSphereSegments; ++s) {
            const float theta = 2.0f * 3.1415927f * static_cast<float>(s) / kSphereSegments;
            // Already of length 1, so it serves as the normal as it is, and half of it is the
            // point on a sphere of radius 0.5.
            const Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                            std::sin(phi) * std::sin(theta));
            mesh->vertices.push_back(n * 0.5f);
            mesh->normals.push_back(n);
            mesh->uv.push_back(Vector2(static_cast<float>(s) / kSphereSegments,
                                       static_cast<float>(r) / kSphereRings));
        }
    }
    std::vector<int> tris;
    const int row = kSphereSegments + 1;
    for (int r = 0; r < kSphereRings; ++r) {
        for (int s = 0; s < kSphereSegments; ++s) {
            // Example for r = 1, s = 2: a = 13 and b = 24, giving triangles 13, 24, 14 and 14, 24,
            // 25. At the poles one triangle of each pair collapses to practically no area, which
            // costs little and keeps the loop uniform.
            const int a = r * row + s, b = a + row;
            tris.insert(tris.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(tris), 0);
    mesh->RecalculateBounds();
    return mesh;
}

RectTransform* MakeRect(const char* name, engine::Transform* parent, Vector2 anchorMin,
                        Vector2 anchorMax, Vector2 pivot, Vector2 size) {
    // CreateWith makes the object with a RectTransform as its transform, which is what the
    // static_cast on the next line depends on.
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rect = static_cast<RectTransform*>(go->transform());
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->sizeDelta = size;
    return rect;
}

}  // namespace

void BoardScene::Register(BoardSetup setup) {
    // The setup is captured by value because the callback outlives this call, and each later build
    // of the scene starts from that same copy.
    engine::SceneManager::RegisterScene(kName,
                                        [setup](engine::Scene& scene) { Build(scene, setup); });
}

void BoardScene::Build(engine::Scene& /*scene*/, const BoardSetup& setup) {
    GameObject* board = GameObject::Create("Board");
    engine::Transform* root = board->transform();

    // Camera and background.
    GameObject* cameraObject = GameObject::Create("Main Camera", root);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    GameObject* background = GameObject::Create("Background", root);
    auto* bgImage = background->AddComponent<engine::SpriteRenderer>();
    bgImage->sortingOrder = -100;

    // The bars of the board's canvas.
    const float screenW = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float screenH = static_cast<float>(std::max(engine::Screen::height(), 1));
    GameObject* canvasObject = GameObject::CreateWith<RectTransform>("Canvas", root);
    auto* canvas = static_cast<RectTransform*>(canvasObject->transform());
    // The height is fixed and the width follows the screen's shape: 1080 by 1920 gives 562.5 by
    // 1000 units.
    canvas->SetRootSize(
        Vector2(kCanvasReferenceHeight / screenH * screenW, kCanvasReferenceHeight));
    canvas->anchorMin = Vector2(0, 0);
    canvas->anchorMax = Vector2(1, 1);
    canvas->sizeDelta = Vector2(0, 0);
    // Anchored to both upper corners, so the width comes from the canvas and the size only adds
    // the height; the bottom bar does the same at the lower edge.
    RectTransform* top = MakeRect("TopUI", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, kTopBarHeight});
    RectTransform* bottom =
        MakeRect("BottomUI", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, kBottomBarHeight});
    RectTransform* topMain =
        MakeRect("TopUIMain", top, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {100, 100});
    RectTransform* progress = MakeRect("ProgressBar", topMain, {0, 0}, {0, 0}, {0, 0}, {100, 20});
    RectTransform* target =
        MakeRect("TargetMode", top, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {kTargetModeWidth, 100});
    // The picture sits at the left edge, 60 wide, and the text at the right, 90 wide, which leaves
    // 10 of the 160 units between them.
    RectTransform* butterflyImg =
        MakeRect("ButterflyTargetImg", target, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {60, 60});
    RectTransform* butterflyText =
        MakeRect("ButterflyTargetText", target, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {90, 60});

    // The controller and its collaborators.
    GameObject* gmObject = GameObject::Create("GameManager", root);
    GameObject* balls = GameObject::Create("Balls", root);
    GameObject* shots = GameObject::Create("Shots", root);
    GameObject* poolObject = GameObject::Create("BallPool", root);
    GameObject* poolContainer = GameObject::Create("Pool", poolObject->transform());
    GameObject* bonusObject = GameObject::Create("BonusManager", root);
    GameObject* bonusContainer = GameObject::Create("Bonuses", bonusObject->transform());
    GameObject* effects = GameObject::Create("ParticleManager", root);

    auto* pool = poolObject->AddComponent<BallPool>();
    pool->poolContainer = poolContainer->transform();
    // The mesh is one unit across, so this scale of 0.5 is directly the ball diameter.
    pool->ballTemplateScale = kBallScale;
    pool->ballMesh = MakeBallMesh();
    // Material i must show colour i, and the controller's colour lists are later filled from the
    // same array in the same order.
    for (const Color& c : kBallColors) {
        auto m = std::make_shared<engine::Material>();
        m->color = c;
        pool->ballMaterials.push_back(m);
    }
    pool->butterflyBallMaterial = std::make_shared<engine::Material>();
    pool->butterflyBallMaterial->color = Color(1, 1, 1, 0.6f);

    auto* bonus = bonusObject->AddComponent<BonusManager>();
    bonus->bonusContainer = bonusContainer->transform();
    bonus->questionMat = std::make_shared<engine::Material>();
    bonus->questionMat->color = Color(0.3f, 0.3f, 0.3f);
    bonus->chainMat = std::make_shared<engine::Material>();
    bonus->chainMat->color = Color(0.6f, 0.6f, 0.6f, 0.8f);

    auto* effectsKeeper = effects->AddComponent<ParticleManager>();
    auto* score = gmObject->AddComponent<ScoreManager>();
    auto* rating = gmObject->AddComponent<RatePerformance>();

    // Wired before the controller is added: its scene-start step runs at once.
    auto* gm = gmObject->AddComponent<GameManager>(pool, bonus, score, effectsKeeper, rating,
                                                   balls->transform(), shots->transform(),
                                                   bottom->gameObject(), setup);
    // Filled only after the controller's scene-start step has run, so that step cannot count on
    // these lists. The shadow tint is the colour at 60 percent, for example red 0.90 becomes 0.54,
    // with full opacity.
    for (const Color& c : kBallColors) {
        gm->ballColors.push_back(c);
        gm->ballInnerShadowColors.push_back(Color(c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1.0f));
    }
    // Closes the circle: the controller needed these components to be constructed, so they can
    // learn of it only now. The links must be in place before the level is built.
    pool->chain = gm;
    bonus->gm = gm;
    bonus->chain = gm;
    effectsKeeper->gm = gm;

    GameObject* builderObject = GameObject::Create("LevelBuilder", root);
    auto* builder = builderObject->AddComponent<LevelBuilder>();
    builder->gm = gm;
    builder->bonusManager = bonus;
    builder->ballPool = pool;
    builder->pathCreatorContainer = GameObject::Create("PathCreators", root)->transform();
    builder->pathMeshContainer = GameObject::Create("PathMeshes", root)->transform();
    builder->shooterContainer = GameObject::Create("Shooters", root)->transform();
    builder->pathElementContainer = GameObject::Create("PathElements", root)->transform();
    builder->sceneCamera = camera;
    builder->bgImage = bgImage;
    // One material per theme, in theme order, each its own object so that changing one leaves the
    // others alone. Theme 2 gets the pale colour and the rest share the brown.
    for (int theme = 0; theme < 4; ++theme) {
        auto m = std::make_shared<engine::Material>();
        m->color = theme == 2 ? Color(0.92f, 0.95f, 1.0f) : Color(0.55f, 0.45f, 0.35f);
        builder->pathMaterials.push_back(m);
    }
    builder->topUIcontainer = top;
    builder->bottomUIcontainer = bottom;
    // Must be the same height the canvas was sized with above, or the builder's sums in canvas
    // units would not fit the bars.
    builder->canvasReferenceHeight = kCanvasReferenceHeight;
    builder->topUImainContainer = topMain;
    builder->progressBar = progress;
    builder->targetModeContainer = target;
    builder->butterflyTargetImgRect = butterflyImg;
    builder->butterflyTargetTextRect = butterflyText;
    // The controller gets the same rects as the builder, not copies, so a change of layout by one
    // is seen by the other.
    gm->topUIRect = top;
    gm->bottomUIRect = bottom;
    gm->butterflyTargetImgRect = butterflyImg;
    gm->scenePivot = root;

    // Comes after all the wiring and just before the build, so the presentation receives a
    // complete builder and can still adjust it. The presenter is not assigned in this function, so
    // the controller must already have one by this point.
    gm->presenter->BeforeBuild(*builder);
    gm->boardBuilt = builder->Build();
}

}  // namespace pellix
