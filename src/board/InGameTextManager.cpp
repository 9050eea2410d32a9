#include "board/InGameTextManager.h"

#include <algorithm>
#include <charconv>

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
    }
    if (rect != nullptr) rect->gameObject()->SetActive(true);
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
    const float pop = std::min(age / kPopSeconds, 1.0f);
    scale = pop < 1.0f && manager_ != nullptr ? manager_->bumpAC.Evaluate(pop) : 1.0f;
    const float fadeStart = kPopSeconds + kHoldSeconds;
    alpha = age <= fadeStart ? 1.0f : std::max(0.0f, 1.0f - (age - fadeStart) / kFadeSeconds);
    if (age >= fadeStart + kFadeSeconds) {
        showing = false;
        if (rect != nullptr) rect->gameObject()->SetActive(false);
        return;
    }
    Place();
}

void InGameText::Place() {
    worldPos = origin + paddingTop + up * rise;
    if (rect == nullptr || manager_ == nullptr || manager_->camera == nullptr ||
        manager_->canvas == nullptr) {
        return;
    }
    const Vector3 s = manager_->camera->WorldToScreenPoint(worldPos);
    engine::Vector2 at = manager_->canvas->ScreenToCanvas(engine::Vector2(s.x, s.y));
    const float half = rect->sizeDelta.y * 0.5f;
    at.y = std::clamp(at.y, manager_->minCanvasY + half,
                      std::max(manager_->minCanvasY + half, manager_->maxCanvasY - half));
    const float halfW = rect->sizeDelta.x * 0.25f;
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
    rect->anchorMin = engine::Vector2(0, 0);
    rect->anchorMax = engine::Vector2(0, 0);
    rect->pivot = engine::Vector2(0.5f, 0.5f);
    rect->sizeDelta = engine::Vector2(520, fontSize * 1.6f);
    auto* label = go->AddComponent<InGameText>();
    label->SetManager(this);
    label->rect = rect;
    auto hex = [](uint32_t c) {
        return engine::Color(static_cast<float>((c >> 16) & 0xff) / 255.0f,
                             static_cast<float>((c >> 8) & 0xff) / 255.0f,
                             static_cast<float>(c & 0xff) / 255.0f, 1.0f);
    };
    label->text = engine::ShadowText::Create(rect, "Text", fontSize, engine::Color::white(),
                                             engine::Color(0.22f, 0.08f, 0.32f, 0.85f),
                                             engine::Vector2(fontSize * 0.04f, -fontSize * 0.1f));
    if (gradient) label->text->SetGradient(hex(top), hex(bottom));
    go->SetActive(false);
    return label;
}

void InGameTextManager::Initialize(engine::RectTransform* parent) {
    for (int i = 0; i < kPointsLabels; ++i)
        pointsTexts[i] = MakeLabel("PointsText", parent, 40, true, 0xffffff, 0xffe27a);
    comboText = MakeLabel("ComboText", parent, 46, true, 0xfff6b8, 0xffa94d);
    praiseText = MakeLabel("PraiseText", parent, 58, true, 0xffffff, 0xdcb6ff);
    bonusText = MakeLabel("BonusText", parent, 52, true, 0xffffff, 0x9fd3ff);
}

bool InGameTextManager::ShowPoints(Vector3 position, int amount) {
    for (InGameText* label : pointsTexts) {
        if (label != nullptr && !label->showing) {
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
