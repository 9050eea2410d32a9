#pragma once
// Builders for the usual UI pieces, so templates read as layout numbers:
//
//   Canvas* canvas = CreateCanvas("MainCanvas");
//   RectTransform* bar = CreateRect("TopBar", canvas->transform(), {0, 1}, {1, 1}, {0, 0}, {0,
//   150}, {0.5f, 1}); Image* bg = CreateImage("Bg", bar, Resources::LoadSprite("Panels/TopBar"));
//   Text* label = CreateText("Score", bar, "0", 40);
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace pellix::engine {

// A root canvas with a CanvasScaler of the given reference height.
Canvas* CreateCanvas(std::string name, float referenceHeight = 1000, int sortingOrder = 0);
// An empty element under `parent`.
RectTransform* CreateRect(std::string name, Transform* parent, Vector2 anchorMin = {0.5f, 0.5f},
                          Vector2 anchorMax = {0.5f, 0.5f}, Vector2 anchoredPosition = {0, 0},
                          Vector2 sizeDelta = {100, 100}, Vector2 pivot = {0.5f, 0.5f});
// An element stretched over its parent (backdrops, layers).
RectTransform* CreateStretched(std::string name, Transform* parent);
// An image filling a new element of `size` at `position` (centre anchors); the sprite's own size
// when `size` is zero. Sliced automatically when the sprite has a border.
Image* CreateImage(std::string name, Transform* parent, SpritePtr sprite, Vector2 position = {0, 0},
                   Vector2 size = {0, 0}, Color color = Color::white());
Text* CreateText(std::string name, Transform* parent, std::string text, float fontSize,
                 Vector2 position = {0, 0}, Vector2 size = {300, 60}, Color color = Color::white());
// An image with a button and a centred label.
Button* CreateButton(std::string name, Transform* parent, SpritePtr sprite, std::string label,
                     Vector2 position, Vector2 size, float fontSize = 30);

}  // namespace pellix::engine
