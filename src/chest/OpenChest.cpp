/*
 * Shows a chest that wobbles until it is opened, then plays the opening and removes itself. A tap
 * does not open it: ClickOnChest passes the tap to the caller, who decides whether to call
 * PlayOpening. That call stops the Shake routine and starts Opening, which calls back midway and
 * destroys the game object at the end. The opening flag is never reset, so a chest opens once.
 */
#include "chest/OpenChest.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "rewards/UiSound.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using namespace engine;

namespace {
// One shake: a damped wobble, 0 at both ends.
float ShakeCurve(float t) {
    // Three full sine turns, faded in over the first sixth and damped towards the end. At t = 0.25
    // the sine is -1 and the damping 0.75, so Shake tilts the chest by -7.5 degrees.
    return std::sin(t * 6.2831853f * 3) * (1 - t) * std::min(1.0f, t * 6);
}
}  // namespace

OpenChest* OpenChest::Initialize(bool isStarChest, Transform* slot, std::function<void(bool)> onTap,
                                 float size) {
    RectTransform* root = CreateRect(isStarChest ? "StarChest" : "PetChest", slot, {0.5f, 0.5f},
                                     {0.5f, 0.5f}, {0, 0}, {size, size});
    auto* chest = root->gameObject()->AddComponent<OpenChest>();
    chest->isStarChest = isStarChest;
    chest->onTap_ = std::move(onTap);
    chest->glow = CreateImage("Glow", root, ui::Sprite("Chest/Glow"), {0, 10},
                              {size * 1.6f, size * 1.6f}, Color(1, 1, 1, 0));
    // Neither the glow nor the lid takes taps, so they reach the picture that carries the button.
    chest->glow->raycastTarget = false;
    const char* body = isStarChest ? "Chest/StarBody" : "Chest/PetBody";
    const char* lid = isStarChest ? "Chest/StarLid" : "Chest/PetLid";
    Image* picture = CreateImage("Gift", root, ui::Sprite(body), {0, 0}, {size, size});
    chest->giftRect = picture->rectTransform();
    // A child of the chest picture, so the lid follows its shaking and squashing without code of
    // its own.
    chest->lid = CreateImage("Lid", chest->giftRect, ui::Sprite(lid), {0, 0}, {size, size});
    chest->lid->raycastTarget = false;
    auto* button = picture->gameObject()->AddComponent<Button>();
    button->targetGraphic = picture;
    button->onClick = [chest] { chest->ClickOnChest(); };
    // The id is kept because Shake loops forever and PlayOpening needs it to stop the routine.
    chest->shaking_ = chest->StartRoutine(chest->Shake());
    return chest;
}

Routine OpenChest::Shake() {
    for (;;) {
        for (float t = 0; t < 1; t += Time::deltaTime()) {
            giftRect->SetLocalEulerAngles({0, 0, 10 * ShakeCurve(t)});
            co_await NextFrame();
        }
        // The last step falls short of t = 1, so the chest is set upright before its one-second
        // rest.
        giftRect->SetLocalEulerAngles({0, 0, 0});
        co_await WaitSeconds(1.0f);
    }
}

void OpenChest::ClickOnChest() {
    if (opening) return;
    if (onTap_) onTap_(isStarChest);
}

void OpenChest::PlayOpening(std::function<void()> onOpened) {
    if (opening) return;
    opening = true;
    // Stopped before the tilt is cleared; a running Shake would write the angle again on a later
    // frame.
    StopRoutine(shaking_);
    giftRect->SetLocalEulerAngles({0, 0, 0});
    StartRoutine(Opening(std::move(onOpened)));
}

Routine OpenChest::Opening(std::function<void()> onOpened) {
    PlayUiSound(AudioManager::Sounds::UI_StarGift, 0.8f);
    auto* lidRect = lid->rectTransform();
    const float size = giftRect->sizeDelta.y;
    // The chest squashes, then springs up and the lid flies off with the light.
    for (float t = 0; t < 1; t += 5 * Time::deltaTime()) {
        // Ends near 1.12 wide and 0.85 high, the values the next loop starts from, so the squash
        // runs into the spring without a jump.
        giftRect->SetLocalScale({1 + 0.12f * t, 1 - 0.15f * t, 1});
        co_await NextFrame();
    }
    ui::Spark(giftRect, size * 1.2f);
    for (float t = 0; t < 1; t += 2.5f * Time::deltaTime()) {
        // An ease-out: at t = 0.5, e is already 0.75. For a size of 150 the lid ends 37.5 to the
        // right and 82.5 up.
        const float e = 1 - (1 - t) * (1 - t);
        giftRect->SetLocalScale({1.12f - 0.12f * e, 0.85f + 0.15f * e, 1});
        lidRect->anchoredPosition = {size * 0.25f * e, size * 0.55f * e};
        lidRect->SetLocalEulerAngles({0, 0, -35 * e});
        lid->color.a = 1 - t * t;
        glow->color.a = e;
        const float g = 0.6f + 0.5f * e;
        glow->rectTransform()->SetLocalScale({g, g, 1});
        co_await NextFrame();
    }
    lid->color.a = 0;
    for (int i = 0; i < 3; ++i)
        ui::Spark(giftRect, size * (0.6f + 0.3f * static_cast<float>(i)));
    PlayUiSound(AudioManager::Sounds::UI_Coins2, 0.6f);
    // Called before the fade, so the chest still exists for about half a second after the
    // callback.
    if (onOpened) onOpened();
    // The light fades while the reward popup comes in; the chest leaves its slot.
    for (float t = 0; t < 1; t += 2 * Time::deltaTime()) {
        glow->color.a = 1 - t;
        giftRect->SetLocalScale({1 - t, 1 - t, 1});
        co_await NextFrame();
    }
    // The component goes with its object, so pointers to this chest must not be used after this.
    Destroy(gameObject());
}

}  // namespace pellix
