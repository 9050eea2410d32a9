#pragma once
// The bottom navigation bar of the home scene: three tabs (0 shop, 1 home, 2 animals) slide the
// three screens side by side into view, raise the chosen tab, move the indicator under it and
// show its title. The shop screen shows the store's contents once the store is there and the
// offline message until then; the animals screen shows "Coming soon!" until the animals land.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Button;
class Image;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class MenuManager;

class NavigationBar : public engine::Behaviour {
public:
    static inline NavigationBar* instance = nullptr;
    static constexpr int kTabs = 3;

    int32_t currentBtn = 1;
    int32_t btnCount = kTabs;
    bool moving = false;
    float t = 0;  // slide progress, seconds
    engine::Vector2 bigBtnSize{130, 130}, smallBtnSize{104, 104};
    engine::Vector2 bigBtnPos{0, 26}, smallBtnPos{0, 0};
    engine::Color activeBorderColor{1.0f, 0.84f, 0.24f, 1};
    engine::Color passiveBorderColor{1, 1, 1, 1};
    // The tabs' titles (the animals tab has none in the simple variant).
    std::array<std::string, kTabs> txts;
    std::string shopLoc = "shop", homeLoc = "home", animalsLoc = "animals";
    // Distance between two screens: at least the canvas width, so neighbours stay off screen.
    float screenWidthUI = 800;
    engine::Curve animAC = engine::Curve::SmoothInOut();

    MenuManager* menuManager = nullptr;
    engine::RectTransform* screens[kTabs] = {nullptr, nullptr, nullptr};  // shop, home, animals
    engine::RectTransform* tabs[kTabs] = {nullptr, nullptr, nullptr};     // the tab buttons
    engine::Image* borders[kTabs] = {nullptr, nullptr, nullptr};
    engine::Image* tabIcons[kTabs] = {nullptr, nullptr, nullptr};
    engine::RectTransform* indicator = nullptr;
    engine::RectTransform* title = nullptr;  // moves into the chosen tab
    engine::ShadowText* titleTxt = nullptr;
    engine::RectTransform* shopBadge = nullptr;
    engine::RectTransform* bar = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ClickOnBtn(int32_t idx);
    void CenterHome() { ClickOnBtn(1); }
    void SetSimpleVariant(bool simple);
    void Relocalize();
    // Places tabs, indicator and screens for the canvas width (set-up and every resize).
    void Layout(float canvasWidth);

    float TabSpacing() const { return tabSpacing_; }

private:
    engine::Routine Slide();
    void TargetsFor(int32_t idx, engine::Vector2 out[kTabs], float& indicatorX) const;
    void Settle();
    bool simple_ = false;
    bool sliding_ = false;
    bool shopBuilt_ = false;
    float tabSpacing_ = 280;
    float laidOutWidth_ = -1;
    engine::Vector2 screenStart_[kTabs];
    engine::Vector2 tabStart_[kTabs];
    float indicatorStart_ = 0;
};

}  // namespace pellix
