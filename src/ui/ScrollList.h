#pragma once
// A vertical scrolling list: a masked viewport (what scrolls out is cut, for drawing and for
// touches), a ScrollRect that drags and coasts, and rows stacked from the top.
//
//   ui::ScrollList list = ui::MakeScrollList("Events", panel, {0, -20}, {360, 300});
//   for (...) { engine::RectTransform* row = list.AddRow(70); ... widgets under row ... }
#include "engine/core/Vector2.h"

namespace pellix::engine {
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace pellix::engine

namespace pellix::ui {

struct ScrollList {
    engine::RectTransform* viewport = nullptr;  // carries the RectMask and the ScrollRect
    engine::RectTransform* content = nullptr;   // pinned to the viewport's top, grows downwards
    engine::ScrollRect* scroll = nullptr;
    float spacing = 8;  // between rows, canvas units

    // A new row of `height` under the last one, as wide as the list; the content grows.
    engine::RectTransform* AddRow(float height) const;
};

ScrollList MakeScrollList(const char* name, engine::Transform* parent, engine::Vector2 position,
                          engine::Vector2 size, float spacing = 8);

}  // namespace pellix::ui
