#pragma once
// The board's pictures, materials and effect templates, loaded once per process and shared by
// every board scene (a retry does not reload them).
#include <array>

#include "balls/BallType.h"
#include "boardview/ProceduralArt.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "settings/AudioManager.h"

namespace pellix::engine {
class GameObject;
class Mesh;
class ParticleSystem;
class Transform;
}  // namespace pellix::engine

namespace pellix::boardview {

// The road strip is widened by this factor so the balls ride on it; its texture (64 × 128, u
// across) repeats every kRoadTileLength along the track, twice the road's width.
constexpr float kRoadWidthFactor = 2.2f;
constexpr float kRoadTileLength = 0.3f * kRoadWidthFactor * 2.0f;

struct BoardArt {
    static BoardArt& Get();
    // Loads everything on the first call; later calls do nothing.
    void Load();
    bool loaded = false;

    std::array<BallTones, 6> tones;
    std::array<engine::Color, 4> themeClear;  // the camera's clear colour per theme
    engine::MeshPtr ballMesh;
    std::vector<engine::MaterialPtr> ballMaterials;
    engine::MaterialPtr butterflyMaterial, questionMaterial, chainMaterial, rainbowMaterial,
        fireMaterial, arrowMaterial, colorBonusMaterial;
    std::array<engine::MaterialPtr, 4> roadMaterials;
    std::array<engine::MaterialPtr, 4> roadSideMaterials;

    engine::SpritePtr dropShadow, innerShadow, shine;
    // The rolling layer of each look: the six colours, then the special skins.
    std::array<engine::SpritePtr, 6> ballBases;
    engine::SpritePtr butterflyBase, questionBase, chainBase, rainbowBase, fireBase, arrowBase,
        colorBonusBase;
    // The base picture for a ball drawn with `material` (its mesh's first material).
    engine::SpritePtr BaseFor(const engine::Material* material, int color) const;
    engine::SpritePtr rockEntrance, rockExit, rockBridge, snowEntrance, snowExit, snowBridge;
    engine::SpritePtr exitMarker, aimMarker, aimArrow, butterfly, butterflyWingL, butterflyWingR;
    engine::SpritePtr badge, sliderBar, platformPad, shooterBase, bow, dot, spark, clock, needle;
    engine::SpritePtr tnt, paint, bombModel;
    engine::SpritePtr starFull, starEmpty, topBar, bottomBar, popup, buttonGreen;
    std::array<engine::SpritePtr, 3> bonusItems;
    std::array<engine::SpritePtr, kBallTypeCount>
        marks;  // by BallType value; empty for kinds without one

    engine::SpritePtr MarkFor(BallType type) const;
};

// Effect templates (made under `parent`, returned stopped).
engine::ParticleSystem* MakeDestroyBurst(engine::Transform* parent);
engine::ParticleSystem* MakeExplosion(engine::Transform* parent);
engine::ParticleSystem* MakeIntroTrail(engine::Transform* parent);
engine::ParticleSystem* MakeFireworks(engine::Transform* parent);
engine::ParticleSystem* MakeFireTrail(engine::GameObject* host);
engine::ParticleSystem* MakeElectricTrail(engine::GameObject* host, engine::Color color);

// Spawn-time dressing of objects the simulation makes empty.
void DressButterfly(engine::GameObject& visual);
void DressBooster(engine::GameObject& model, BallType kind);

// Widens a road strip of the builder about its centre line (8 vertices per path vertex).
void WidenRoad(engine::Mesh& mesh, float factor);

void PlayBoardSoundOf(AudioManager::Sounds sound, float volume);

}  // namespace pellix::boardview
