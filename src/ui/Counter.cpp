/*
 * Builds a counter from a plate, an overhanging icon and a number label, all sized from the
 * plate's height so that it scales as one. MakeCounter wires the parts into a Counter component on
 * the plate, and later updates go through SetText.
 */
#include "ui/Counter.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix::ui {

namespace {
// Layout, as fractions of the plate's height: the icon overhangs the plate a little and sits on
// its left end; the number fills the rest.
constexpr float kIconScale = 1.15f;
constexpr float kNumberSize = 0.62f;
constexpr float kNumberGap = 0.1f;
}  // namespace

void Counter::SetValue(int64_t n) {
    SetText(std::to_string(n));
}

// The text is kept in shown even when there is no label to draw it.
void Counter::SetText(const std::string& text) {
    shown = text;
    if (value != nullptr) value->SetText(text);
}

Counter* MakeCounter(const char* name, engine::Transform* parent, const char* iconSprite,
                     engine::Vector2 position, engine::Vector2 size, engine::Color numberColor) {
    engine::Image* plate = engine::CreateImage(name, parent, Sprite("Panels/Counter"), position,
                                               size, engine::Color::white());
    // Without the plate picture, a translucent dark fill keeps the number readable.
    if (!plate->sprite) plate->color = engine::Color(0.16f, 0.1f, 0.36f, 0.8f);
    plate->raycastTarget = false;
    const float h = size.y;
    const float iconSize = h * kIconScale;
    engine::Image* icon = MakeIcon("Icon", plate->transform(), iconSprite,
                                   {-size.x * 0.5f + iconSize * 0.4f, 0}, {iconSize, iconSize});
    icon->raycastTarget = false;
    // The number's box runs from about the icon's right edge to a little inside the plate's right
    // end. For a 170 by 56 plate the icon is 64.4 wide, left is -27.88 and right is 65.4, so the
    // label is 93.28 wide and centred at 18.76.
    const float left = -size.x * 0.5f + iconSize * 0.8f + h * kNumberGap;
    const float right = size.x * 0.5f - h * 0.35f;
    auto* counter = plate->gameObject()->AddComponent<Counter>();
    counter->plate = plate;
    counter->icon = icon;
    counter->value = MakeLabel("Value", plate->transform(), h * kNumberSize,
                               {(left + right) * 0.5f, 1}, {right - left, h}, numberColor);
    return counter;
}

}  // namespace pellix::ui
