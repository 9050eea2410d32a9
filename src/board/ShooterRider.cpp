// The animal riding the shooter: its kick on every shot, the way back to idling, and its part in
// the win (rolling in over the dimmed board, cheering, shrinking back as the win popup opens).
// Nothing here feeds back into the board's play: the animal only watches the shooter.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "board/GameManager.h"
#include "board/Shooter.h"
#include "data/Animals.h"
#include "engine/anim/PuppetDrawers.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Quaternion;
using engine::Time;
using engine::Vector3;

namespace {

// Which animal rides: its clip names and its kick follow from its number.
using animal::Animals;
constexpr int Id(Animals a) {
    return static_cast<int>(a);
}

// After a kick the animal goes back to idling once the shooter has been quiet this long.
constexpr float kIdleAfterKick = 0.7f;
constexpr float kKickBlend = 0.05f;
constexpr float kIdleBlend = 0.2f;

constexpr int kRidingOrder = -4;

// The celebration: three times the riding size, above the dim (height 2, order 7).
constexpr float kCelebrationScale = 3.0f;
constexpr float kCelebrationHeight = 2.5f;
constexpr int kCelebrationOrder = 8;
// The slide in from the right edge of the view takes as long as the roll of a rolling animal
// (a second) or the on-the-spot roll of the others (8 units at 14 units a second).
constexpr float kRollSeconds = 1.0f;
constexpr float kRollInPlaceSeconds = 8.0f / 14.0f;
// The cheer's turn, degrees per second over 1.5 s; the Crocodile turns faster.
constexpr float kTurnSeconds = 1.5f;
constexpr float kTurnRate = 35.0f;
constexpr float kCrocodileTurnRate = 60.0f;
// The puppet's canvas is 400 units wide at 100 canvas units per world unit.
constexpr float kCanvasHalfWidthWorld = 2.0f;

}  // namespace

Shooter::Shooter() = default;
Shooter::~Shooter() = default;

std::string Shooter::AnimalName(int animal) {
    return std::string(animal::AnimalName(animal));
}

Shooter::KickChoice Shooter::KickFor(int animal) {
    const std::string name = AnimalName(animal);
    switch (animal) {
        case Id(Animals::Sheep):
            return {"Sheep Kick 0", 0.4f, true};
        case Id(Animals::Deer):
            return {"Deer Misc Action", 0.3f, true};
        case Id(Animals::Bear):
            return {"Bear Kick_01", 0.2f, true};
        case Id(Animals::Coyote):
        case Id(Animals::Fox):
        case Id(Animals::Moose):
        case Id(Animals::Rabbit):
        case Id(Animals::Bull):
        case Id(Animals::Cow):
        case Id(Animals::Horse):
        case Id(Animals::Pig):
        case Id(Animals::Chicken):
            return {name + " Kick", 0.4f, true};
        default:
            return {name + " Kick", 0.2f, false};
    }
}

Shooter::RollChoice Shooter::RollFor(int animal) {
    switch (animal) {
        case Id(Animals::Bull):
            return {"Bull Rolll", 0.2f, false};
        case Id(Animals::Tiger):
        case Id(Animals::Cow):
        case Id(Animals::Horse):
        case Id(Animals::Pig):
        case Id(Animals::Sheep):
        case Id(Animals::Chicken):
            return {AnimalName(animal) + " Roll", 0.2f, false};
        default:
            return {AnimalName(animal) + " Roll In Place", 0.05f, true};
    }
}

void Shooter::AssignAnimal(engine::anim::PuppetModelPtr model, int animal) {
    if (!model || animalContainer == nullptr) return;
    if (!animal::IsAnimal(animal)) animal = Id(Animals::Elephant);
    animalId = animal;
    const KickChoice kick = KickFor(animal);
    kickAnim = kick.clip;
    kickDelay = kick.delay;
    groundWhileShooting = kick.grounded;
    idleAnim = AnimalName(animal) + " Idle";

    if (animalTrans == nullptr) {
        engine::GameObject* go = engine::GameObject::Create("Animal", animalContainer);
        animalTrans = go->transform();
        animalRenderer = go->AddComponent<engine::anim::PuppetRenderer>();
        // Drawn as painted, as on the home screen: the animals' ambient levels were tuned for
        // shaded models, and scaling the flat pictures by them only greyed the pale animals (the
        // Chicken at 69 %, the Cow and the Sheep at 75 %).
        animalRenderer->lit = false;
        animalRenderer->sortingOrder = kRidingOrder;  // under the held balls, as the bow was
    }
    animalTrans->SetParent(animalContainer, false);
    animalTrans->SetLocalPosition(Vector3::zero());
    animalTrans->SetLocalRotation(Quaternion::identity());
    animalTrans->SetLocalScale(Vector3::one());
    animalRideScale = animalContainer->lossyScale().x;

    animator = std::make_unique<engine::anim::Animator>(model);
    animator->SetBool("Idle", true);
    animator->Update(0.0f);
    animalRenderer->model = std::move(model);
    animalRenderer->animator = nullptr;  // the drawn pose is ours: grounding edits it
    animalRenderer->pose = animator->pose();
    if (bowObject != nullptr) bowObject->SetActive(false);
}

void Shooter::KickAnimal() {
    if (!HasAnimal()) return;
    // A rig may lead every state back to Idle while its flag is up: the flag comes down for the
    // kick and goes up again when the animal is sent back to idling.
    animator->SetBool("Idle", false);
    animator->Play(kickAnim, 0, kickDelay, kKickBlend);
    waitingToIdle = true;
}

void Shooter::StepAnimal(float dt) {
    if (!HasAnimal()) return;
    if (waitingToIdle) {
        shootingT += dt;
        if (shootingT >= kIdleAfterKick) {
            waitingToIdle = false;
            if (!gm->gameWon) {
                animator->Play(idleAnim, 0, 0.0f, kIdleBlend);
                animator->SetBool("Idle", true);
            }
        }
    }
    animator->Update(dt);
    // Same size every frame: the copy reuses the drawn pose's storage.
    animalRenderer->pose = animator->pose();
    if (waitingToIdle && groundWhileShooting) {
        // Kicks in place: whatever the clip does with the whole model, it stays on its spot.
        std::vector<float>& v = animalRenderer->pose.values;
        v[static_cast<size_t>(engine::anim::Channel::X)] = 0.0f;
        v[static_cast<size_t>(engine::anim::Channel::Y)] = 0.0f;
        v[static_cast<size_t>(engine::anim::Channel::Rot)] = 0.0f;
        animalTrans->SetLocalPosition(Vector3::zero());
        animalTrans->SetLocalRotation(Quaternion::identity());
    }
}

engine::Routine Shooter::AnimalCelebrates(Vector3 centre) {
    if (animalShadowRenderer != nullptr) animalShadowRenderer->SetEnabled(false);
    if (!HasAnimal()) co_return;
    waitingToIdle = false;
    // Off the shooter: the animal no longer turns with it and stands upright on the screen.
    engine::Transform* stage = gm->scenePivot != nullptr ? gm->scenePivot : gm->transform();
    animalTrans->SetParent(stage, false);
    animalTrans->SetRotation(Quaternion::identity());
    const float big = animalRideScale * kCelebrationScale;
    animalTrans->SetLocalScale(Vector3(big, 1.0f, big) *
                               (1.0f / std::max(stage->lossyScale().x, 1e-6f)));
    animalRenderer->sortingOrder = kCelebrationOrder;
    animator->SetBool("Idle", false);
    animator->SetBool("Celebrate", false);

    const RollChoice roll = RollFor(animalId);
    animator->Play(roll.clip, 0, roll.start, 0.0f);
    // It comes in from just past the right edge of the view.
    float halfWidth = 6.0f;
    if (gm->mainCamera != nullptr) {
        halfWidth = gm->mainCamera->orthographicSize * gm->mainCamera->aspect();
    }
    centre.y = kCelebrationHeight;
    const float from = centre.x + halfWidth + kCanvasHalfWidthWorld * big;
    const float seconds = roll.inPlace ? kRollInPlaceSeconds : kRollSeconds;
    const float speed = (from - centre.x) / seconds;
    Vector3 at(from, centre.y, centre.z);
    animalTrans->SetPosition(at);
    while (at.x > centre.x) {
        co_await engine::NextFrame();
        at.x = std::max(centre.x, at.x - speed * Time::deltaTime());
        animalTrans->SetPosition(at);
    }
    animator->SetBool("Celebrate", true);

    // The cheer's turn. Seen from above the board the model cannot turn away from the camera, so
    // it leans over and back in the screen's plane, upright again when the popup comes.
    const float rate = animalId == Id(Animals::Crocodile) ? kCrocodileTurnRate : kTurnRate;
    for (float t = 0.0f; t < kTurnSeconds; t += Time::deltaTime()) {
        const float lean = rate * std::min(t, kTurnSeconds - t);
        animalTrans->SetRotation(Quaternion::AngleAxis(lean, Vector3::up()));
        co_await engine::NextFrame();
    }
    animalTrans->SetRotation(Quaternion::identity());
}

engine::Routine Shooter::AnimalShrinksBack() {
    if (!HasAnimal() || animalTrans == nullptr) co_return;
    engine::Transform* parent = animalTrans->parent();
    const float parentScale = parent != nullptr ? std::max(parent->lossyScale().x, 1e-6f) : 1.0f;
    const float unit = animalRideScale / parentScale;
    for (float t = 0.0f; t < 1.0f; t += 2.0f * Time::deltaTime()) {
        const float k = unit * kCelebrationScale / (1.0f + 2.0f * t);
        animalTrans->SetLocalScale(Vector3(k, 1.0f, k));
        co_await engine::NextFrame();
    }
    animalTrans->SetLocalScale(Vector3(unit, 1.0f, unit));
    animator->SetBool("Celebrate", false);
    animator->Play(idleAnim, 0, 0.0f, kIdleBlend);
}

}  // namespace pellix
