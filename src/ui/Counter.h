#pragma once
// A counter with its icon (coins, lives, stars): a rounded plate, the icon over its left end and
// the number to its right.
//
//   ui::Counter* coins = ui::MakeCounter("Coins", topBar, "Icons/Coin", {-120, 0});
//   coins->SetValue(350);
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"

namespace pellix::engine {
class Image;
class RectTransform;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix::ui {

class Counter : public engine::Component {
public:
    engine::Image* plate = nullptr;
    engine::Image* icon = nullptr;
    engine::ShadowText* value = nullptr;
    std::string shown;  // what the number shows

    void SetValue(int64_t n);
    // Any text in place of the number ("Full", a countdown).
    void SetText(const std::string& text);
};

// A counter of `size` centred at `position`; the icon is as tall as the plate and a little more.
Counter* MakeCounter(const char* name, engine::Transform* parent, const char* iconSprite,
                     engine::Vector2 position, engine::Vector2 size = {170, 56},
                     engine::Color numberColor = engine::Color(1.0f, 0.93f, 0.6f));

}  // namespace pellix::ui
