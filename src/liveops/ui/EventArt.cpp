#include "liveops/ui/EventArt.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "liveops/LocalLiveOpsManager.h"
#include "ui/Theme.h"

namespace pellix {

const char* RewardIcon(std::string_view kind) {
    if (kind == "bonus1") return "Items/Bonus1";
    if (kind == "bonus2") return "Items/Bonus2";
    if (kind == "bonus3") return "Items/Bonus3";
    if (kind == "booster1") return "Boosters/Tnt";
    if (kind == "booster2") return "Boosters/Paint";
    if (kind == "unlimitedLives") return "Icons/UnlimitedLives";
    return "Icons/Coin";
}

std::string RewardAmountText(std::string_view kind, int32_t amount) {
    if (kind == "unlimitedLives")
        return "+" + LocalLiveOpsManager::LivesText(amount, ui::Loc("h"), ui::Loc("m"));
    return "+" + std::to_string(amount);
}

void SetFittedText(engine::ShadowText* label, const std::string& text, float fontSize,
                   float maxWidth, float minSize) {
    label->main->wordWrap = false;
    label->shadow->wordWrap = false;
    label->SetText(text);
    float size = fontSize;
    label->SetFontSize(size);
    // The width grows with the size, so one correction lands close; a second settles rounding.
    for (int i = 0; i < 3 && size > minSize; ++i) {
        const float width = label->main->preferredWidth();
        if (width <= maxWidth || width <= 0) break;
        size = std::max(minSize, size * maxWidth / width * 0.98f);
        label->SetFontSize(size);
    }
}

void SetWrappedFittedText(engine::ShadowText* label, const std::string& text, float fontSize,
                          float minSize) {
    label->SetText(text);
    const float height = label->main->rectTransform()->rect().height;
    for (float size = fontSize; size >= minSize; size -= 1) {
        label->SetFontSize(size);
        if (height <= 0 || label->main->preferredHeight() <= height) break;
    }
}

}  // namespace pellix
