/*
 * Fill and Update split the charging in two: Fill moves the target fillAmount at once, and Update
 * walks the visible ring towards it frame by frame. When the ring has caught up, FinishFill stops
 * the walk and, if the target was full, turns isReady into canTap, lights the icon and starts the
 * pop. The two flags are apart on purpose: isReady already refuses more charge while canTap still
 * refuses the tap.
 */
#include "boardview/RefillBooster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"

namespace pellix {

using engine::Image;
using engine::Vector3;

RefillBooster* RefillBooster::Create(engine::Transform* parent, const char* iconSprite,
                                     engine::Vector2 position, float size) {
    Image* track = engine::CreateImage("RefillBooster", parent,
                                       engine::Resources::LoadSprite("Boosters/FillTrack"),
                                       position, {size, size});
    auto* w = track->gameObject()->AddComponent<RefillBooster>();
    w->fillCircle = engine::CreateImage("Fill", track->transform(),
                                        engine::Resources::LoadSprite("Boosters/FillRing"), {0, 0},
                                        {size, size});
    w->fillCircle->type = Image::Type::Filled;
    w->fillCircle->fillMethod = Image::FillMethod::Radial360;
    w->fillCircle->fillOrigin = Image::Origin360Top;
    w->mainIcon =
        engine::CreateImage("Icon", track->transform(), engine::Resources::LoadSprite(iconSprite),
                            {0, 0}, {size * 0.62f, size * 0.62f});
    w->mainIconRect = static_cast<engine::RectTransform*>(w->mainIcon->transform());
    w->button = track->gameObject()->AddComponent<engine::Button>();
    w->button->targetGraphic = track;
    // Use clears the flags before onUse runs, so a callback that calls Fill straight away is not
    // turned down by isReady.
    w->button->onClick = [w] {
        if (w->Use() && w->onUse) w->onUse();
    };
    w->Initialize();
    return w;
}

void RefillBooster::Initialize() {
    fillAmount = 0;
    isFilling = false;
    isReady = false;
    canTap = false;
    popT_ = -1;
    if (fillCircle != nullptr) fillCircle->fillAmount = 0;
    if (mainIcon != nullptr) mainIcon->color = notReadyColor;
    if (mainIconRect != nullptr) mainIconRect->SetLocalScale(Vector3::one());
}

void RefillBooster::Fill(float amount) {
    if (isReady) return;
    // A NaN or a negative feed would leave the ring's target outside 0-1 for good.
    if (!(amount > 0) || !std::isfinite(amount)) return;
    // Feeds of 7 and then 14 sum to 1.05, which is cut to 1.
    fillAmount += kFillPerUnit * amount;
    if (fillAmount >= 1) {
        fillAmount = 1;
        isReady = true;
    }
    // Set even if the target did not move: after a Use the ring already stands at 1, and this flag
    // is what gets Update to call FinishFill again.
    isFilling = true;
}

bool RefillBooster::Use() {
    if (!canTap) return false;
    isReady = false;
    canTap = false;
    if (mainIcon != nullptr) mainIcon->color = notReadyColor;
    return true;
}

void RefillBooster::FinishFill() {
    isFilling = false;
    if (!isReady) return;
    if (mainIcon != nullptr) mainIcon->color = readyColor;
    canTap = true;
    popT_ = 0;
}

void RefillBooster::Update() {
    const float dt = engine::Time::deltaTime();
    if (isFilling) {
        // Without a ring the target counts as already shown, so the fill finishes on its first
        // frame.
        const float shown = fillCircle != nullptr ? fillCircle->fillAmount : fillAmount;
        // Taking the minimum lands exactly on the target, which the comparison below relies on.
        // From 0.30 towards 0.35 with a 0.1 s frame, 0.40 is cut to 0.35 and the fill ends.
        const float next = std::min(fillAmount, shown + kFillSpeed * dt);
        if (fillCircle != nullptr) fillCircle->fillAmount = next;
        if (next >= fillAmount) FinishFill();
    }
    if (popT_ >= 0 && mainIconRect != nullptr) {
        popT_ += dt / kPopSeconds;
        if (popT_ >= 1) {
            popT_ = -1;
            mainIconRect->SetLocalScale(Vector3::one());
        } else {
            const float s = 1 + 0.1f * bumpAC.Evaluate(popT_);
            mainIconRect->SetLocalScale({s, s, 1});
        }
    }
}

}  // namespace pellix
