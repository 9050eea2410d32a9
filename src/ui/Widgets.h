#pragma once
// The small pieces every screen is made of: the card picture, two-layer labels, buttons with a
// picture and a two-layer caption that sink a little while held, icons, the sparkle that stands
// in for a particle burst, and the board's game canvas.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace pellix::engine {
class Button;
class Canvas;
class Image;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix::ui {

// The card picture of `size` at `position` under `parent` (popup panels, level cards).
engine::Image* MakeCard(const char* name, engine::Transform* parent, engine::Vector2 position,
                        engine::Vector2 size, engine::Color tint = engine::Color::white());
// A two-layer label in a box of `size` centred at `position`.
engine::ShadowText* MakeLabel(const char* name, engine::Transform* parent, float fontSize,
                              engine::Vector2 position, engine::Vector2 size,
                              engine::Color color = engine::Color::white());
// A button with the named picture ("Buttons/Green") and a two-layer caption (the "Caption"
// child). While held it is tinted and sinks to 95 %.
engine::Button* MakeButton(const char* name, engine::Transform* parent, const char* sprite,
                           const std::string& caption, engine::Vector2 position,
                           engine::Vector2 size, float fontSize = 40);
// An icon picture of `size` at `position`.
engine::Image* MakeIcon(const char* name, engine::Transform* parent, const char* sprite,
                        engine::Vector2 position, engine::Vector2 size);

// A short sparkle over `parent` (centred): a star flaring up and fading, the UI's stand-in for a
// particle burst. Starts one frame later, as an effect moved into place does.
void Spark(engine::Transform* parent, float size);

// The board's game canvas (flying butterflies, hands, final points): under the bars, over the
// board; made on first use.
engine::Canvas* GameCanvas();

}  // namespace pellix::ui
