/*
 * Builds the basic pieces of a screen on top of the engine's UI factory, taking pictures and
 * sorting orders from the theme. The Make functions create a child under the given parent and
 * return its component, which callers can adjust further. Two small behaviours add motion: one
 * runs a routine that grows and fades the star and then destroys it, the other polls the engine
 * button in Update and scales it while pressed. The board's canvas is looked up by name before it
 * is created, so later calls can share it.
 */
#include "ui/Widgets.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"

namespace pellix::ui {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

namespace {

// Layout of a button.
constexpr float kPressedScale = 0.95f;
constexpr Vector2 kCaptionShadow{0, -3};
const Color kCaptionShadowColor(0.05f, 0.2f, 0.05f, 0.5f);

class SparkUI : public engine::Behaviour {
public:
    engine::Image* image = nullptr;
    engine::Routine Run() {
        co_await engine::NextFrame();
        constexpr float kSeconds = 0.45f;
        // Over the 0.45 s the scale climbs evenly from 0.4 to 1.6, while the opacity falls slowly
        // at first and fast at the end: halfway, at u = 0.5, the star has scale 1.0 and opacity
        // 0.75.
        for (float t = 0.0f; t < kSeconds; t += engine::Time::deltaTime()) {
            const float u = t / kSeconds;
            const float s = 0.4f + 1.2f * u;
            image->rectTransform()->SetLocalScale({s, s, 1});
            image->color.a = 1.0f - u * u;
            co_await engine::NextFrame();
        }
        // The star removes itself, so the caller of Spark has nothing to keep or destroy.
        engine::Destroy(gameObject());
    }
};

// Sinks the button while the finger holds it; the picture's tint is the engine button's.
class PressedLook : public engine::Behaviour {
public:
    engine::Button* button = nullptr;
    bool shownPressed = false;
    void Update() override {
        const bool pressed = button != nullptr && button->isPressed();
        // The scale is written on a change of state and left alone in the frames between.
        if (pressed == shownPressed) return;
        shownPressed = pressed;
        const float s = pressed ? kPressedScale : 1.0f;
        transform()->SetLocalScale({s, s, 1});
    }
};

// A picture with a border is drawn sliced, so its corners keep their size when it is stretched;
// one without a border, or a missing image or sprite, is left as it is.
void SliceWhenFramed(engine::Image* image) {
    if (image != nullptr && image->sprite && image->sprite->border.any()) {
        image->type = engine::Image::Type::Sliced;
    }
}

}  // namespace

void Spark(engine::Transform* parent, float size) {
    // Invisible until its first frame.
    engine::Image* img = engine::CreateImage("Spark", parent, Sprite("Icons/Star"), {0, 0},
                                             {size, size}, Color(1.0f, 0.97f, 0.75f, 0.0f));
    img->raycastTarget = false;
    auto* spark = img->gameObject()->AddComponent<SparkUI>();
    spark->image = img;
    spark->StartRoutine(spark->Run());
}

engine::Image* MakeCard(const char* name, engine::Transform* parent, Vector2 position, Vector2 size,
                        Color tint) {
    RectTransform* rect =
        engine::CreateRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->sprite = Sprite("Panels/Popup");
    image->color = tint;
    SliceWhenFramed(image);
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
    // The engine's own caption stays empty because the two-layer label below takes its place.
    engine::Button* button =
        engine::CreateButton(name, parent, Sprite(sprite), "", position, size, fontSize);
    SliceWhenFramed(button->gameObject()->GetComponent<engine::Image>());
    engine::ShadowText* label =
        engine::ShadowText::Create(button->transform(), "Caption", fontSize, Color::white(),
                                   kCaptionShadowColor, kCaptionShadow);
    label->SetText(caption);
    auto* look = button->gameObject()->AddComponent<PressedLook>();
    look->button = button;
    return button;
}

engine::Image* MakeIcon(const char* name, engine::Transform* parent, const char* sprite,
                        Vector2 position, Vector2 size) {
    return engine::CreateImage(name, parent, Sprite(sprite), position, size);
}

engine::Canvas* GameCanvas() {
    if (engine::GameObject* go = engine::GameObject::Find("GameCanvas")) {
        // An object of that name without a canvas component falls through to the creation below.
        if (auto* c = go->GetComponent<engine::Canvas>()) return c;
    }
    return engine::CreateCanvas("GameCanvas", 1000, kGameCanvasOrder);
}

}  // namespace pellix::ui
