/*
 * Shows a short-lived "+points" label that pops in, drifts upwards, fades and then removes itself.
 * Show builds the label and starts Run, which drives the whole animation from one clock t.
 */
#include "board/FinalPointUI.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"

namespace pellix {

using engine::Vector2;

namespace {
constexpr float kPopSeconds = 0.35f;
constexpr float kHoldSeconds = 0.6f;
constexpr float kFadeSeconds = 0.4f;
constexpr float kRise = 40.0f;  // canvas units over the label's life
}  // namespace

// The label destroys itself after 1.35 s, so a caller must not keep the returned pointer beyond
// that.
FinalPointUI* FinalPointUI::Show(engine::Transform* parent, Vector2 at, int points, float fontSize,
                                 engine::Color top, engine::Color bottom) {
    engine::RectTransform* rect =
        engine::CreateRect("FinalPoint", parent, {0, 0}, {0, 0}, at, {160, 60});
    auto* ui = rect->gameObject()->AddComponent<FinalPointUI>();
    ui->rect = rect;
    ui->text = engine::ShadowText::Create(rect, "Text", fontSize, engine::Color::white(),
                                          engine::Color(0.25f, 0.08f, 0.3f, 0.6f), {0, -3});
    ui->text->SetText("+" + std::to_string(points));
    ui->text->SetGradient(top, bottom);
    // Starts at zero size so the label cannot appear full-sized before Run first scales it.
    rect->SetLocalScale({0, 0, 1});
    ui->StartRoutine(ui->Run());
    return ui;
}

engine::Routine FinalPointUI::Run() {
    const Vector2 start = rect->anchoredPosition;
    const float life = kPopSeconds + kHoldSeconds + kFadeSeconds;
    for (float t = 0.0f; t < life; t += engine::Time::deltaTime()) {
        const float s = t < kPopSeconds ? bumpAC.Evaluate(t / kPopSeconds) : 1.0f;
        rect->SetLocalScale({s, s, 1});
        // Computed from the start point rather than added up, so frame rate does not change the
        // path: halfway through, the rise is 20 units.
        rect->anchoredPosition = start + Vector2(0, kRise * t / life);
        if (t > kPopSeconds + kHoldSeconds) {
            // Fading starts at 0.95 s; at t = 1.15 the alpha is 0.5.
            text->SetAlpha(1.0f - (t - kPopSeconds - kHoldSeconds) / kFadeSeconds);
        }
        co_await engine::NextFrame();
    }
    engine::Destroy(gameObject());
}

}  // namespace pellix
