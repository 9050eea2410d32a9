/*
 * Creates game objects with their UI components set up and returns the component a caller goes on
 * to adjust. The builders stack: images and texts start as a CreateRect element with centre
 * anchors, and a button is an image with a Button added and, if it has a caption, a ShadowText
 * child.
 */
#include "engine/ui/UIFactory.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/ShadowText.h"

namespace pellix::engine {

Canvas* CreateCanvas(std::string name, float referenceHeight, int sortingOrder) {
    GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name));
    go->AddComponent<CanvasScaler>()->referenceHeight = referenceHeight;
    Canvas* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

RectTransform* CreateRect(std::string name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 anchoredPosition, Vector2 sizeDelta, Vector2 pivot) {
    GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = anchoredPosition;
    rt->sizeDelta = sizeDelta;
    rt->pivot = pivot;
    return rt;
}

RectTransform* CreateStretched(std::string name, Transform* parent) {
    // With the anchors on opposite corners, sizeDelta is added to the parent's size, so zero means
    // exactly as large as the parent.
    return CreateRect(std::move(name), parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

Image* CreateImage(std::string name, Transform* parent, SpritePtr sprite, Vector2 position,
                   Vector2 size, Color color) {
    // A sprite size of 1.2 by 0.5 becomes 120 by 50; without a sprite a zero size stays zero.
    if (size == Vector2::zero() && sprite) size = sprite->size() * 100.0f;
    RectTransform* rt =
        CreateRect(std::move(name), parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    Image* img = rt->gameObject()->AddComponent<Image>();
    // The border has to be read before the sprite is moved out on the next line.
    if (sprite && sprite->border.any()) img->type = Image::Type::Sliced;
    img->sprite = std::move(sprite);
    img->color = color;
    return img;
}

Text* CreateText(std::string name, Transform* parent, std::string text, float fontSize,
                 Vector2 position, Vector2 size, Color color) {
    RectTransform* rt =
        CreateRect(std::move(name), parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

Button* CreateButton(std::string name, Transform* parent, SpritePtr sprite, std::string label,
                     Vector2 position, Vector2 size, float fontSize) {
    Image* img = CreateImage(std::move(name), parent, std::move(sprite), position, size);
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    // An empty label leaves the button without a caption child.
    if (!label.empty()) {
        // The whole label is raised by 3 below and its shadow drops by 3, which puts the shadow
        // level with the image's centre.
        ShadowText* st = ShadowText::Create(img->transform(), "Label", fontSize, Color::white(),
                                            Color(0, 0, 0, 0.35f), {0, -3});
        st->SetText("<b>" + label + "</b>");
        // Labels sit a little above the centre of the art's face (its lower edge is the rim).
        static_cast<RectTransform*>(st->transform())->anchoredPosition = {0, 3};
    }
    return b;
}

}  // namespace pellix::engine
