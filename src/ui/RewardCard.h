#pragma once
// Reward cards: an item's icon over its amount on a small card, and the layout that sets a
// handful of them in centred rows (the reward popup, chest contents, event prizes, offers).
//
//   const auto at = ui::RewardCardPositions(3, {120, 150}, 16, 3);
//   for (int i = 0; i < 3; ++i) ui::MakeRewardCard("Prize", panel, icons[i], "x" + n[i], at[i]);
#include <string>
#include <vector>

#include "engine/core/Vector2.h"

namespace pellix::engine {
class Image;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix::ui {

struct RewardCard {
    engine::Image* card = nullptr;
    engine::Image* icon = nullptr;
    engine::ShadowText* amount = nullptr;
};

// A card of `size` centred at `position`: the icon in its upper part, the amount below it.
RewardCard MakeRewardCard(const char* name, engine::Transform* parent, const char* iconSprite,
                          const std::string& amount, engine::Vector2 position,
                          engine::Vector2 size = {120, 150});

// Centres of `count` cards of `size`, `gap` apart, at most `perRow` to a row, rows centred on
// (0, 0) from the top down; the last row is centred on its own.
std::vector<engine::Vector2> RewardCardPositions(int count, engine::Vector2 size, float gap,
                                                 int perRow);

}  // namespace pellix::ui
