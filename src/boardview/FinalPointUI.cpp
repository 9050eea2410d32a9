/*
 * Shows a short-lived "+amount" label that pops in, drifts upwards, fades and destroys itself.
 * Show builds it and fixes the start point; Update then derives position, scale and alpha from the
 * age alone, so the caller has nothing to drive or free.
 */
#include "boardview/FinalPointUI.h"

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"

namespace pellix::boardview {

namespace {
// Seconds of each phase: full size at 0.5, fading from 0.75, gone at 1.25, by which time the label
// has risen 12.5 units.
constexpr float kPop = 0.5f, kHold = 0.25f, kFade = 0.5f;
}

FinalPointUI* FinalPointUI::Show(engine::RectTransform* parent, int amount, float fontSize,
                                 engine::Vector2 position, engine::Color colorTop,
                                 engine::Color colorBottom) {
    engine::GameObject* go =
        engine::GameObject::CreateWith<engine::RectTransform>("FinalPoint", parent);
    auto* rect = static_cast<engine::RectTransform*>(go->transform());
    // Anchored to the parent's lower left corner, so position is measured from there.
    rect->anchorMin = rect->anchorMax = engine::Vector2(0, 0);
    rect->sizeDelta = engine::Vector2(300, fontSize * 1.6f);
    // Kept clear of the screen's sides (the trail runs along tracks near the edges).
    const float margin = fontSize * 1.7f;
    const float width = parent->rect().width;
    // With a font size of 40 the margin is 68, so a parent 720 wide keeps x between 68 and 652.
    // The check skips parents too narrow for both margins, because std::clamp needs its lower
    // bound not to exceed the upper.
    if (width > 2 * margin) position.x = std::clamp(position.x, margin, width - margin);
    rect->anchoredPosition = position;
    auto* label = go->AddComponent<FinalPointUI>();
    label->rect = rect;
    label->start = position;
    label->text = engine::ShadowText::Create(rect, "Text", fontSize, engine::Color::white(),
                                             engine::Color(0.22f, 0.08f, 0.32f, 0.85f),
                                             engine::Vector2(2, -4));
    label->text->SetGradient(colorTop, colorBottom);
    label->text->SetText("<b>+</b>" + std::to_string(amount));
    rect->SetLocalScale(engine::Vector3(0, 0, 1));
    return label;
}

void FinalPointUI::Update() {
    age += engine::Time::deltaTime();
    rect->anchoredPosition = start + up * age;
    const float s = age < kPop ? bumpAC.Evaluate(age / kPop) : 1.0f;
    rect->SetLocalScale(engine::Vector3(s, s, 1));
    const float fadeStart = kPop + kHold;
    // At age 1.0 the fade is halfway: 1 - 0.25 / 0.5 = 0.5.
    text->SetAlpha(age <= fadeStart ? 1.0f : std::max(0.0f, 1.0f - (age - fadeStart) / kFade));
    if (age >= fadeStart + kFade) engine::Destroy(gameObject());
}

}  // namespace pellix::boardview
