#pragma once
// After won levels: the new stars pop up over the play button, fly into the star chest one by
// one, and fill its bar; a full chest calls onChestFull (the home screen places the OpenChest).
//
//   auto* win = WinAnimation::Create(homeCanvas, {.starsAt = {0, -260}, .chestAt = {-140, 330}});
//   win->onChestFull = [menu] { menu->ShowOpenChest(true); };
//   win->Animate(std::min(pd.starChests - pd.lastSeenStarChests, 3), pd.lastSeenStarChests);
#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Image;
class RectTransform;
class ShadowText;
class Transform;
}  // namespace pellix::engine

namespace pellix {

class WinAnimation : public engine::Behaviour {
public:
    struct Layout {
        engine::Vector2 starsAt{0, -260};    // centre of the three star slots
        engine::Vector2 chestAt{-190, 330};  // the star chest
        float chestSize = 130;
        float barWidth = 150;
    };
    static WinAnimation* Create(engine::Transform* parent, const Layout& layout);

    // Flies `count` stars (1..3) into the chest, counting up from `initStarsInChest`.
    void Animate(int count, int32_t initStarsInChest);
    // Which star slots a count uses: 1 the middle, 2 the outer ones, 3 all.
    static std::array<bool, 3> SlotsFor(int count);
    // The bar's share for a shown count, 0..1.
    static float BarShare(int32_t shown, int32_t chestSize);

    int32_t initStarsInChest = 0;  // the count shown so far
    std::function<void()> onChestFull;
    std::function<void()> onDone;

    std::array<engine::Image*, 3> starSprites{};
    engine::RectTransform* chestTransform = nullptr;
    engine::ShadowText* starCountText = nullptr;
    engine::RectTransform* progressBar = nullptr;
    float widthParentBar = 150;

private:
    engine::Routine AnimatingStar(int starIdx, float delay, bool last);
    engine::Routine BumpChest();
    void ShowCount();
    int32_t ChestSize() const;
};

}  // namespace pellix
