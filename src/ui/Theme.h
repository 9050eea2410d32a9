#pragma once
// The game's look shared by every screen: the pictures by resource name, the localised texts,
// the backdrop shade, the title and ink colours, and the canvas sorting orders that stack the
// screens and popups.
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/render/Sprite.h"

namespace pellix::ui {

// --- Sorting orders of the canvases, lowest first ---
constexpr int kGameCanvasOrder = 9;  // the board's flying pieces: over the board, under its bars
constexpr int kPopupSortingOrder = 100;  // the board's popups: over the bars and floating labels
constexpr int kLifePopupOrder = 500;  // the life popup: over the home screen and the board's popups
constexpr int kConsentOrder = 1000;   // the consent popup: over every game canvas

engine::SpritePtr Sprite(std::string_view name);
// The text of a term in the current language (the term itself when the table lacks it).
std::string Loc(std::string_view term);
// `term`'s text with `key` replaced by `value`.
std::string LocWith(std::string_view term, std::string_view key, const std::string& value);

// The backdrop's colour at opacity `alpha`: a deep night blue rather than pure black.
engine::Color Shade(float alpha);
// The gradient of popup titles and the logo.
engine::Color TitleTop();
engine::Color TitleBottom();
// Dark brown text on the popup card.
engine::Color Ink();

}  // namespace pellix::ui
