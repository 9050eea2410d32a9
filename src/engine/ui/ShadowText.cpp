/*
 * Builds a label from two stacked texts of the same size and keeps them in step. Create makes the
 * object and both layers; the setters then forward a change to whichever layers exist. The layers
 * differ in colour: the shadow stays flat, while the main text keeps its colour tags and may carry
 * a gradient.
 */
#include "engine/ui/ShadowText.h"

#include "engine/scene/GameObject.h"

namespace pellix::engine {

namespace {
Text* MakeLayer(Transform* parent, const char* name, Vector2 offset) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    // Full-stretch anchors with a zero sizeDelta give the layer its parent's size, so both layers
    // wrap alike and the offset only shifts it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = offset;
    return go->AddComponent<Text>();
}
}  // namespace

ShadowText* ShadowText::Create(Transform* parent, std::string name, float fontSize, Color color,
                               Color shadowColor, Vector2 shadowOffset) {
    GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* st = go->AddComponent<ShadowText>();
    st->shadow = MakeLayer(go->transform(), "Shadow", shadowOffset);
    st->main = MakeLayer(go->transform(), "Main", {0, 0});
    st->shadow->color = shadowColor;
    st->shadowAlpha_ = shadowColor.a;
    st->main->color = color;
    st->SetFontSize(fontSize);
    return st;
}

void ShadowText::SetText(const std::string& text) {
    if (shadow) {
        // The shadow is one flat colour: colour tags are dropped, everything else kept.
        std::string plain;
        plain.reserve(text.size());
        size_t i = 0;
        while (i < text.size()) {
            // Bold and size tags stay, since they change the glyphs and the shadow has to match
            // the main text. A colour tag with no closing bracket is copied as plain characters.
            if (text.compare(i, 7, "<color=") == 0 || text.compare(i, 8, "</color>") == 0) {
                size_t close = text.find('>', i);
                if (close != std::string::npos) {
                    i = close + 1;
                    continue;
                }
            }
            plain += text[i++];
        }
        shadow->text = std::move(plain);
    }
    if (main) main->text = text;
}

void ShadowText::SetFontSize(float size) {
    if (shadow) shadow->fontSize = size;
    if (main) main->fontSize = size;
}

void ShadowText::SetAlpha(float alpha) {
    // Scaling the remembered alpha rather than the current one keeps repeated fades exact: 0.55 at
    // alpha 0.5 gives 0.275, and alpha 1 brings back 0.55.
    if (shadow) shadow->color.a = shadowAlpha_ * alpha;
    if (main) main->color.a = alpha;
}

void ShadowText::SetAlignment(TextAlignment a) {
    if (shadow) shadow->alignment = a;
    if (main) main->alignment = a;
}

void ShadowText::SetGradient(Color top, Color bottom) {
    if (!main) return;
    main->gradient = true;
    main->gradientTop = top;
    main->gradientBottom = bottom;
}

}  // namespace pellix::engine
