#pragma once
// The rating request of the home screen's queue: five stars, and a rate button that appears
// once a star is chosen. Four or five stars ask the store for its in-app review; fewer close
// the popup without one. The home screen stores "hasRated" when it opens this, so the request
// is made once per installation.
#include <array>
#include <cstdint>

#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Button;
class Image;
class PopupAnimator;
}  // namespace pellix::engine

namespace pellix {

class MenuManager;

class RatePopup : public engine::Behaviour {
public:
    static inline RatePopup* instance = nullptr;
    // Counts the reviews asked for (tests; the store shows its own prompt).
    static inline int reviewsRequested = 0;

    int32_t rating = 0;
    std::array<engine::Image*, 5> starImgs{};
    engine::Button* rateBtn = nullptr;
    engine::PopupAnimator* animator = nullptr;
    MenuManager* menuManager = nullptr;
    bool closing = false;

    static RatePopup* Open(MenuManager* menu);

    void StarClick(int32_t idx);
    void Rate();
    void Close();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pellix
