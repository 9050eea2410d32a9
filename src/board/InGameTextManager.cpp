/*
 * Runs the life of the floating labels: a request claims an idle label, which pops in, drifts
 * along its `up` direction, holds, fades and becomes idle again. Each Show method passes through
 * ShowText, which resets the label's clock; Update then feeds Step, and Step ends in Place, which
 * projects the world position onto the canvas. Place recomputes the canvas position from the world
 * position, so the shifts made by SeparateLabels in LateUpdate do not add up over frames, but they
 * have to come after the labels' own updates. A label without a rectangle goes through the same
 * timing and skips the drawing.
 */
#include "board/InGameTextManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"

namespace pellix {

using engine::Vector3;

bool InGameText::ShowText(const std::string& txt, Vector3 position) {
    if (showing) return false;
    showing = true;
    current = txt;
    origin = position;
    age = 0.0f;
    rise = 0.0f;
    scale = manager_ != nullptr ? manager_->bumpAC.Evaluate(0.0f) : 0.0f;
    alpha = 1.0f;
    if (text != nullptr) {
        text->SetText(txt);
        text->SetAlpha(1.0f);
        text->gameObject()->SetActive(true);
        // Measured once: Place keeps the whole drawn text on screen every frame.
        textWidth_ = text->main != nullptr ? text->main->preferredWidth() : 0.0f;
    }
    // MakeLabel and the end of Step both leave this object inactive, so a new text has to switch
    // it on again.
    if (rect != nullptr) rect->gameObject()->SetActive(true);
    // Placed at once, so the label does not appear for a frame where its previous text ended.
    Place();
    return true;
}

void InGameText::Update() {
    Step(engine::Time::deltaTime());
}

void InGameText::Step(float dt) {
    if (!showing) return;
    age += dt;
    rise += 0.1f * dt;
    // Pop runs from 0 to 1 over the first half second: at age 0.25 it is 0.5, and bumpAC is read
    // there. From 1 on the scale is held at exactly 1.
    const float pop = std::min(age / kPopSeconds, 1.0f);
    scale = pop < 1.0f && manager_ != nullptr ? manager_->bumpAC.Evaluate(pop) : 1.0f;
    const float fadeStart = kPopSeconds + kHoldSeconds;
    // Fading starts at age 1.0, after pop and hold: at 1.25 alpha is 0.5, and at 1.5 the label
    // ends. The max keeps a long frame from giving a negative alpha.
    alpha = age <= fadeStart ? 1.0f : std::max(0.0f, 1.0f - (age - fadeStart) / kFadeSeconds);
    if (age >= fadeStart + kFadeSeconds) {
        // Clearing this flag is what makes the label available to ShowText again.
        showing = false;
        if (rect != nullptr) rect->gameObject()->SetActive(false);
        return;
    }
    Place();
}

void InGameText::Place() {
    // Computed before the early return, so a label with nothing to draw on still reports where it
    // is.
    worldPos = origin + paddingTop + up * rise;
    if (rect == nullptr || manager_ == nullptr || manager_->camera == nullptr ||
        manager_->canvas == nullptr) {
        return;
    }
    const Vector3 s = manager_->camera->WorldToScreenPoint(worldPos);
    engine::Vector2 at = manager_->canvas->ScreenToCanvas(engine::Vector2(s.x, s.y));
    const float half = rect->sizeDelta.y * 0.5f;
    // std::clamp needs its lower bound not to exceed the upper one. The inner max ensures that
    // when the band is shorter than the label, which then rests on the lower edge.
    at.y = std::clamp(at.y, manager_->minCanvasY + half,
                      std::max(manager_->minCanvasY + half, manager_->maxCanvasY - half));
    // Half the text's drawn width, popped-in scale included, so a long text stays whole on
    // screen; without a measure, about 0.55 of the font size a character.
    const float fontSize = rect->sizeDelta.y / 1.6f;
    // Dividing the height by 1.6 undoes the factor MakeLabel applied, giving back the font size.
    // Without a measure, "+120" at size 40 counts as 0.55 * 40 * 4 = 88 units wide.
    const float width =
        textWidth_ > 0.0f
            ? textWidth_
            : std::min(rect->sizeDelta.x, 0.55f * fontSize * static_cast<float>(current.size()));
    // The extra 8 units are a margin to the canvas edge: a text 200 wide at scale 1 keeps its
    // centre at least 108 from either side.
    const float halfW = 0.5f * width * std::max(scale, 0.0f) + 8.0f;
    at.x = std::clamp(at.x, halfW, std::max(halfW, manager_->canvas->size().x - halfW));
    rect->anchoredPosition = at;
    rect->SetLocalScale(Vector3(scale, scale, 1.0f));
    if (text != nullptr) text->SetAlpha(alpha);
}

InGameText* InGameTextManager::MakeLabel(const char* name, engine::RectTransform* parent,
                                         float fontSize, bool gradient, uint32_t top,
                                         uint32_t bottom) {
    engine::GameObject* go =
        engine::GameObject::CreateWith<engine::RectTransform>(name, parent ? parent : nullptr);
    if (parent == nullptr) {
        // Headless: a plain object keeps the label's state.
        auto* label = go->AddComponent<InGameText>();
        label->SetManager(this);
        return label;
    }
    auto* rect = static_cast<engine::RectTransform*>(go->transform());
    // Both anchors sit in the parent's lower left corner and the pivot in the label's middle, so
    // anchoredPosition is the label's centre measured from that corner, as the clamping in Place
    // expects.
    rect->anchorMin = engine::Vector2(0, 0);
    rect->anchorMax = engine::Vector2(0, 0);
    rect->pivot = engine::Vector2(0.5f, 0.5f);
    rect->sizeDelta = engine::Vector2(520, fontSize * 1.6f);
    auto* label = go->AddComponent<InGameText>();
    label->SetManager(this);
    label->rect = rect;
    // Splits 0xRRGGBB into channels: 0xff7a1a becomes about (1.0, 0.48, 0.10), fully opaque.
    auto hex = [](uint32_t c) {
        return engine::Color(static_cast<float>((c >> 16) & 0xff) / 255.0f,
                             static_cast<float>((c >> 8) & 0xff) / 255.0f,
                             static_cast<float>(c & 0xff) / 255.0f, 1.0f);
    };
    label->text = engine::ShadowText::Create(rect, "Text", fontSize, engine::Color::white(),
                                             engine::Color(0.16f, 0.05f, 0.24f, 1.0f),
                                             engine::Vector2(fontSize * 0.05f, -fontSize * 0.1f));
    if (gradient) label->text->SetGradient(hex(top), hex(bottom));
    go->SetActive(false);
    return label;
}

void InGameTextManager::Initialize(engine::RectTransform* parent) {
    for (int i = 0; i < kPointsLabels; ++i)
        pointsTexts[i] = MakeLabel("PointsText", parent, 40, true, 0xffffff, 0xffe27a);
    comboText = MakeLabel("ComboText", parent, 46, true, 0xfff6b8, 0xffa94d);
    praiseText = MakeLabel("PraiseText", parent, 58, true, 0xffffff, 0xc07cff);
    // Saturated lower halves: a white-to-pale gradient vanished on the light backgrounds.
    bonusText = MakeLabel("BonusText", parent, 52, true, 0xfff2a0, 0xff7a1a);
}

void InGameTextManager::LateUpdate() {
    SeparateLabels();
}

void InGameTextManager::SeparateLabels() {
    if (canvas == nullptr) return;
    std::array<InGameText*, kPointsLabels + 3> shown{};
    size_t n = 0;
    for (InGameText* l : pointsTexts)
        if (l != nullptr && l->showing && l->rect != nullptr) shown[n++] = l;
    for (InGameText* l : {comboText, praiseText, bonusText})
        if (l != nullptr && l->showing && l->rect != nullptr) shown[n++] = l;
    if (n < 2) return;
    // Lowest first (a handful of labels: an insertion sort).
    for (size_t i = 1; i < n; ++i)
        for (size_t k = i;
             k > 0 && shown[k]->rect->anchoredPosition.y < shown[k - 1]->rect->anchoredPosition.y;
             --k)
            std::swap(shown[k], shown[k - 1]);
    auto halfHeight = [](const InGameText* l) { return l->rect->sizeDelta.y * 0.5f; };
    // Estimated from the character count at full scale, so the spacing does not change while a
    // label is still popping in.
    auto halfWidth = [](const InGameText* l) {
        const float font = l->rect->sizeDelta.y / 1.6f;
        return 0.5f * 0.55f * font * static_cast<float>(l->current.size()) + 8.0f;
    };
    // Upwards from the lowest: each label clears every lower one it would cover.
    for (size_t i = 1; i < n; ++i) {
        engine::Vector2 at = shown[i]->rect->anchoredPosition;
        for (size_t j = 0; j < i; ++j) {
            const engine::Vector2 below = shown[j]->rect->anchoredPosition;
            if (std::abs(at.x - below.x) >= halfWidth(shown[i]) + halfWidth(shown[j])) continue;
            // Labels 64 and 73.6 units tall need centres at least 32 + 36.8 = 68.8 apart. The max
            // only ever raises a label, so clearing one lower label cannot undo the clearance from
            // another.
            at.y = std::max(at.y, below.y + halfHeight(shown[j]) + halfHeight(shown[i]));
        }
        shown[i]->rect->anchoredPosition = at;
    }
    // A stack pushed past the top bar comes down as a whole.
    float over = 0.0f;
    for (size_t i = 0; i < n; ++i)
        over =
            std::max(over, shown[i]->rect->anchoredPosition.y + halfHeight(shown[i]) - maxCanvasY);
    if (over > 0.0f)
        for (size_t i = 0; i < n; ++i)
            shown[i]->rect->anchoredPosition.y -= over;
}

// Takes the first idle points label; when all of them are showing, the request is counted as
// dropped.
bool InGameTextManager::ShowPoints(Vector3 position, int amount) {
    for (InGameText* label : pointsTexts) {
        if (label != nullptr && !label->showing) {
            // Sixteen characters hold any 32-bit int with its sign. std::to_chars writes no
            // terminator, so the text is appended by its end pointer.
            char digits[16];
            auto end = std::to_chars(digits, digits + sizeof digits, amount).ptr;
            scratch_.assign("+");
            scratch_.append(digits, end);
            return label->ShowText(scratch_, position);
        }
    }
    requestsDropped += 1;
    return false;
}

bool InGameTextManager::ShowCombo(Vector3 position, const std::string& txt) {
    const bool shown = comboText != nullptr &&
                       comboText->ShowText(txt, position + Vector3(0.0f, 0.0f, paddingCombo));
    requestsDropped += shown ? 0 : 1;
    return shown;
}

// Praise ignores the x of the event and is placed at world x 0, moved along z by its padding.
bool InGameTextManager::ShowPraise(Vector3 position, const std::string& txt) {
    const bool shown =
        praiseText != nullptr &&
        praiseText->ShowText(txt, Vector3(0.0f, position.y, position.z + paddingPraise));
    requestsDropped += shown ? 0 : 1;
    return shown;
}

bool InGameTextManager::ShowBonus(Vector3 position, const std::string& txt) {
    const bool shown = bonusText != nullptr && bonusText->ShowText(txt, position);
    requestsDropped += shown ? 0 : 1;
    return shown;
}

}  // namespace pellix
