/*
 * Builds a vertical list whose viewport clips and scrolls a content rect that starts with no
 * height. Each AddRow places a row at the content's lower end and grows it, so the content's
 * height is the only record of where the next row goes.
 */
#include "ui/ScrollList.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIFactory.h"

namespace pellix::ui {

ScrollList MakeScrollList(const char* name, engine::Transform* parent, engine::Vector2 position,
                          engine::Vector2 size, float spacing) {
    ScrollList list;
    list.spacing = spacing;
    list.viewport = engine::CreateRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    // An invisible hit area, so a drag may begin between rows too.
    list.viewport->gameObject()->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0);
    list.viewport->gameObject()->AddComponent<engine::RectMask>();
    list.content =
        engine::CreateRect("Content", list.viewport, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    list.scroll = list.viewport->gameObject()->AddComponent<engine::ScrollRect>();
    list.scroll->content = list.content;
    return list;
}

engine::RectTransform* ScrollList::AddRow(float height) const {
    // Spacing goes between rows, not above the first. With spacing 8, two rows of 70 start at 0
    // and 78, and leave the content 148 high.
    const float top = content->sizeDelta.y + (content->sizeDelta.y > 0 ? spacing : 0.0f);
    engine::RectTransform* row =
        engine::CreateRect("Row", content, {0, 1}, {1, 1}, {0, -top}, {0, height}, {0.5f, 1});
    content->sizeDelta = {content->sizeDelta.x, top + height};
    return row;
}

}  // namespace pellix::ui
