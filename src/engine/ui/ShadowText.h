#pragma once
// The two-layer label of the popups and floating scores: a dark copy offset below (the shadow)
// and the main text on top; setting the text, size or opacity sets both layers.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Text.h"

namespace pellix::engine {

class ShadowText : public Component {
public:
    Text* shadow = nullptr;  // drawn first
    Text* main = nullptr;

    // Makes an object `name` stretched over `parent` (a RectTransform) holding both layers. The
    // shadow sits `shadowOffset` canvas units away (down is negative y).
    static ShadowText* Create(Transform* parent, std::string name, float fontSize,
                              Color color = Color::white(),
                              Color shadowColor = Color(0.1f, 0.12f, 0.25f, 0.55f),
                              Vector2 shadowOffset = {0, -4});

    void SetText(const std::string& text);
    void SetFontSize(float size);
    // Opacity of both layers, keeping each layer's own colour.
    void SetAlpha(float alpha);
    void SetAlignment(TextAlignment a);
    // Vertical gradient on the main layer.
    void SetGradient(Color top, Color bottom);

private:
    float shadowAlpha_ = 0.55f;
};

}  // namespace pellix::engine
