#pragma once
// The reward popup: lists what a chest, the daily wheel, a purchase or a free offer has granted
// (RewardGrant did the granting and the save) and hands the list back on its claim button, so
// the home screen can fly the rewards to their places.
//
//   RewardCanvas::Show(grant.items(), {.title = "rewards", .button = "claim"},
//                      [](const RewardList& items, RewardKinds kinds) {
//                          menu->AnimateWonItems(kinds);   // the home screen's flight
//                      });
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "rewards/RewardItem.h"

namespace pellix::engine {
class Button;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

struct RewardItemView;

class RewardCanvas : public engine::Behaviour {
public:
    // The popup while it is open (the home screen's popup queue waits while it exists).
    static inline RewardCanvas* instance = nullptr;

    struct Texts {
        std::string title = "rewards";  // localisation terms
        std::string button = "claim";
    };
    using OnClosed = std::function<void(const RewardList& items, RewardKinds kinds)>;

    // Opens the popup over everything on screen. `onClosed` runs after the claim, once the
    // popup has gone; an empty list shows an empty popup whose claim hands back nothing.
    static RewardCanvas* Show(const RewardList& items, const Texts& texts, OnClosed onClosed);

    // The claim button: marks the rewards as shown, pops out and calls back. Only the first tap
    // counts.
    void Claim();

    // Places of `n` entries in the entries' container (750 wide): up to four on one line, else
    // ceil(n / 2) on the first line and the rest on the second; lines 240 apart, entries 200
    // apart, each line centred.
    static std::vector<engine::Vector2> EntryPositions(int n);

    RewardList items;
    engine::PopupAnimator* animator = nullptr;
    engine::Button* claimButton = nullptr;
    std::vector<engine::RectTransform*> entries;
    bool claimed = false;

    void OnDestroy() override;

private:
    engine::Routine Reveal();
    OnClosed onClosed_;
};

}  // namespace pellix
