/*
 * Builds the shared pieces of the board's popups out of the engine's UI factory calls. MakePopup
 * lays a backdrop and a card under one root and hands back both in their hidden state, so the
 * caller has to animate them in. The card, label, button and icon makers fill such a panel, taking
 * their pictures through Sprite, while Loc and LocWith supply texts. Spark stands apart: it starts
 * a short effect that removes itself.
 */
#include "board/FlowUI.h"

#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/render/Resources.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"

namespace pellix::flowui {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

namespace {

// Drives one star from flare to removal. The image pointer must be set before the routine starts,
// since Run uses it without a check.
class SparkUI : public engine::Behaviour {
public:
    engine::Image* image = nullptr;
    engine::Routine Run() {
        co_await engine::NextFrame();
        constexpr float kSeconds = 0.45f;
        // The loop condition keeps u below 1, so opacity stays above zero. Halfway, at 0.225 s, u
        // is 0.5, which gives scale 1.0 and opacity 0.75; the squared term holds the star bright
        // early and drops it quickly at the end.
        for (float t = 0.0f; t < kSeconds; t += engine::Time::deltaTime()) {
            const float u = t / kSeconds;
            const float s = 0.4f + 1.2f * u;
            image->rectTransform()->SetLocalScale({s, s, 1});
            image->color.a = 1.0f - u * u;
            co_await engine::NextFrame();
        }
        // Removes the whole star object, this component included, so nothing may touch either
        // after this.
        engine::Destroy(gameObject());
    }
};

}  // namespace

void Spark(engine::Transform* parent, float size) {
    // Invisible until its first frame.
    engine::Image* img = engine::CreateImage("Spark", parent, Sprite("Icons/Star"), {0, 0},
                                             {size, size}, Color(1.0f, 0.97f, 0.75f, 0.0f));
    // The star lies over its parent, often something tappable, and must not catch the touches
    // meant for it.
    img->raycastTarget = false;
    auto* spark = img->gameObject()->AddComponent<SparkUI>();
    spark->image = img;
    spark->StartRoutine(spark->Run());
}

PopupFrame MakePopup(const char* name, Vector2 size, engine::Transform* parent) {
    PopupFrame f;
    // Under a parent the root is only a stretched rect, so kPopupSortingOrder applies just to a
    // popup with its own canvas.
    if (parent == nullptr) {
        engine::Canvas* canvas = engine::CreateCanvas(name, 1000, kPopupSortingOrder);
        f.root = canvas->gameObject();
    } else {
        f.root = engine::CreateStretched(name, parent)->gameObject();
    }
    // The backdrop takes every touch, so nothing under the popup can be played.
    RectTransform* back = engine::CreateStretched("Backdrop", f.root->transform());
    f.backdrop = back->gameObject()->AddComponent<engine::Image>();
    f.backdrop->color = Shade(0);
    f.panel = MakeCard("Panel", f.root->transform(), {0, 0}, size)->rectTransform();
    // Until the caller scales the panel up, the card and everything placed in it stay invisible.
    f.panel->SetLocalScale({0, 0, 1});
    return f;
}

engine::Image* MakeCard(const char* name, engine::Transform* parent, Vector2 position, Vector2 size,
                        Color tint) {
    RectTransform* rect =
        engine::CreateRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->sprite = Sprite("Panels/Popup");
    image->color = tint;
    // Slicing keeps the corners unstretched at any card size. It needs a loaded sprite with
    // borders; otherwise the image keeps its default type.
    if (image->sprite && image->sprite->border.any()) image->type = engine::Image::Type::Sliced;
    return image;
}

engine::ShadowText* MakeLabel(const char* name, engine::Transform* parent, float fontSize,
                              Vector2 position, Vector2 size, Color color) {
    RectTransform* box =
        engine::CreateRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    return engine::ShadowText::Create(box, "Text", fontSize, color);
}

engine::Button* MakeButton(const char* name, engine::Transform* parent, const char* sprite,
                           const std::string& caption, Vector2 position, Vector2 size,
                           float fontSize) {
    engine::Button* button =
        engine::CreateButton(name, parent, Sprite(sprite), "", position, size, fontSize);
    auto* image = button->gameObject()->GetComponent<engine::Image>();
    if (image != nullptr && image->sprite && image->sprite->border.any()) {
        image->type = engine::Image::Type::Sliced;
    }
    // The factory's plain caption is replaced by a two-layer one.
    std::vector<engine::Text*> plain;
    // Gathered before the new caption exists, so none of that caption's own texts can be switched
    // off with the plain ones.
    button->gameObject()->GetComponentsInChildren(plain, true);
    for (engine::Text* t : plain)
        t->gameObject()->SetActive(false);
    engine::ShadowText* label =
        engine::ShadowText::Create(button->transform(), "Caption", fontSize, Color::white(),
                                   Color(0.05f, 0.2f, 0.05f, 0.5f), {0, -3});
    label->SetText(caption);
    return button;
}

engine::Image* MakeIcon(const char* name, engine::Transform* parent, const char* sprite,
                        Vector2 position, Vector2 size) {
    return engine::CreateImage(name, parent, Sprite(sprite), position, size);
}

// Looked up by name on each call instead of being cached, so no pointer outlives a destroyed
// canvas.
engine::Canvas* GameCanvas() {
    if (engine::GameObject* go = engine::GameObject::Find("GameCanvas")) {
        if (auto* c = go->GetComponent<engine::Canvas>()) return c;
    }
    return engine::CreateCanvas("GameCanvas", 1000, kGameCanvasOrder);
}

engine::SpritePtr Sprite(std::string_view name) {
    return engine::Resources::LoadSprite(name);
}

std::string Loc(std::string_view term) {
    engine::Localization& loc = engine::Localization::Get();
    return loc.HasTerm(term) ? loc.Text(term) : std::string(term);
}

// With term "Left: {n}", key "{n}" and value "7", a table lacking the term still yields "Left: 7",
// because Loc falls back to the term itself.
std::string LocWith(std::string_view term, std::string_view key, const std::string& value) {
    return engine::ReplaceAll(Loc(term), key, value);
}

// Only opacity varies, so a fade between two shades keeps its hue.
Color Shade(float alpha) {
    return Color(0.06f, 0.04f, 0.16f, alpha);
}

Color TitleTop() {
    return Color::FromBytes(0xff, 0xd5, 0x3d);
}
Color TitleBottom() {
    return Color::FromBytes(0xff, 0x8f, 0x2b);
}

}  // namespace pellix::flowui
