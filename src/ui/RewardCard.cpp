/*
 * Builds reward cards and works out where a group of them goes. The two functions are independent:
 * the caller takes centres from RewardCardPositions and passes each to MakeRewardCard with the
 * same size.
 */
#include "ui/RewardCard.h"

#include <algorithm>

#include "engine/ui/Image.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/UIFactory.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix::ui {

namespace {
// Layout, as fractions of the card: the icon's box and centre, the amount's height and centre.
constexpr float kIconShare = 0.58f;
constexpr float kIconCentre = 0.12f;
constexpr float kAmountShare = 0.24f;
constexpr float kAmountCentre = -0.27f;
const engine::Color kCardTint(1.0f, 0.96f, 0.88f, 1.0f);
}  // namespace

RewardCard MakeRewardCard(const char* name, engine::Transform* parent, const char* iconSprite,
                          const std::string& amount, engine::Vector2 position,
                          engine::Vector2 size) {
    RewardCard r;
    r.card = engine::CreateImage(name, parent, Sprite("Panels/Card"), position, size);
    if (!r.card->sprite) r.card->color = kCardTint;
    r.card->raycastTarget = false;
    // The shorter side sets the icon's box, so it fits narrow and wide cards alike. On a 120 by
    // 150 card it is 69.6 square and spans -16.8 to 52.8 vertically, clear of the amount, which
    // spans -58.5 to -22.5.
    const float box = std::min(size.x, size.y) * kIconShare;
    r.icon =
        MakeIcon("Icon", r.card->transform(), iconSprite, {0, size.y * kIconCentre}, {box, box});
    r.icon->preserveAspect = true;
    r.icon->raycastTarget = false;
    r.amount = MakeLabel("Amount", r.card->transform(), size.y * kAmountShare * 0.8f,
                         {0, size.y * kAmountCentre}, {size.x - 12, size.y * kAmountShare}, Ink());
    r.amount->shadow->color = engine::Color(1, 1, 1, 0.7f);
    r.amount->SetText(amount);
    return r;
}

std::vector<engine::Vector2> RewardCardPositions(int count, engine::Vector2 size, float gap,
                                                 int perRow) {
    std::vector<engine::Vector2> at;
    if (count <= 0) return at;
    // At least one per row, since the row count divides by it.
    perRow = std::max(perRow, 1);
    // Rounds up, so a partial row counts: 5 cards at 3 per row make 2 rows.
    const int rows = (count + perRow - 1) / perRow;
    const float height = static_cast<float>(rows) * size.y + static_cast<float>(rows - 1) * gap;
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        const int col = i % perRow;
        const float width =
            static_cast<float>(inRow) * size.x + static_cast<float>(inRow - 1) * gap;
        // Five 120 by 150 cards, 16 apart and 3 per row: the first row is 392 wide, with centres
        // at x -136, 0 and 136 and y 83. The last row holds 2, is 256 wide, and sits at x -68 and
        // 68, y -83.
        at.push_back({-width * 0.5f + size.x * 0.5f + static_cast<float>(col) * (size.x + gap),
                      height * 0.5f - size.y * 0.5f - static_cast<float>(row) * (size.y + gap)});
    }
    return at;
}

}  // namespace pellix::ui
