#pragma once
// The shared layout pieces of the board's popups (win, lose, last chance, pause, quit): a canvas
// over the board with a touch-eating black backdrop and a card panel, two-layer labels, buttons
// and localised texts.
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix::flowui {

constexpr int kGameCanvasOrder = 9;
// Above the board's bars (10) and floating labels, below the life popup (500).
constexpr int kPopupSortingOrder = 100;

struct PopupFrame {
    engine::GameObject* root = nullptr;  // destroy it to remove the popup
    engine::Image* backdrop = nullptr;   // black, opacity 0 until the pop-in runs
    engine::RectTransform* panel = nullptr;
};

// A popup canvas with its backdrop and a card of `size` (scale 0 until popped in). With a
// parent the popup's elements go under it (a confirmation inside its pause popup).
PopupFrame MakePopup(const char* name, engine::Vector2 size, engine::Transform* parent = nullptr);
// The card picture alone, of `size` at `position` under `parent`.
engine::Image* MakeCard(const char* name, engine::Transform* parent, engine::Vector2 position,
                        engine::Vector2 size, engine::Color tint = engine::Color::white());
// A two-layer label in a box of `size` centred at `position`.
engine::ShadowText* MakeLabel(const char* name, engine::Transform* parent, float fontSize,
                              engine::Vector2 position, engine::Vector2 size,
                              engine::Color color = engine::Color::white());
// A button with the named picture ("Buttons/Green") and a two-layer caption.
engine::Button* MakeButton(const char* name, engine::Transform* parent, const char* sprite,
                           const std::string& caption, engine::Vector2 position,
                           engine::Vector2 size, float fontSize = 40);
// An icon picture of `size` at `position`.
engine::Image* MakeIcon(const char* name, engine::Transform* parent, const char* sprite,
                        engine::Vector2 position, engine::Vector2 size);

engine::SpritePtr Sprite(std::string_view name);
// The board's game canvas (flying butterflies, hands, final points): under the bars, over the
// board; made on first use.
engine::Canvas* GameCanvas();
// The text of a term in the current language (the term itself when the table lacks it).
std::string Loc(std::string_view term);
// `term`'s text with `key` replaced by `value`.
std::string LocWith(std::string_view term, std::string_view key, const std::string& value);

// The backdrop's colour at opacity `alpha`: a deep night blue rather than pure black.
engine::Color Shade(float alpha);
// A short sparkle over `parent` (centred): a star flaring up and fading, the UI's stand-in for a
// particle burst. Starts one frame later, as an effect moved into place does.
void Spark(engine::Transform* parent, float size);

// The title colours of every board popup.
engine::Color TitleTop();
engine::Color TitleBottom();

}  // namespace pellix::flowui
