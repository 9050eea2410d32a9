#pragma once
// Short floating texts over the board: points, chain/combo counts, praise and bonus names. The
// labels are a small fixed set made once per level; a request for a busy label is dropped.
#include <array>
#include <string>

#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Camera;
class Canvas;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class InGameTextManager;

// One floating label. Without a text object (headless boards) it keeps its timing and state
// all the same, so the rules can be tested without drawing.
class InGameText : public engine::Behaviour {
public:
    engine::ShadowText* text = nullptr;  // both layers always carry the same text
    engine::RectTransform* rect = nullptr;
    bool showing = false;
    std::string current;  // the text shown (or last shown)
    engine::Vector3 up{0.0f, 0.0f, 1.0f};
    engine::Vector3 paddingTop{0.0f, 5.0f, 0.0f};
    engine::Vector3 origin;    // where the request put the label
    engine::Vector3 worldPos;  // where it is now
    float age = 0.0f;          // seconds since it was shown
    float rise = 0.0f;         // the t of the movement along `up`
    float scale = 1.0f;        // pop-in scale
    float alpha = 1.0f;        // opacity
    static constexpr float kPopSeconds = 0.5f;
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.5f;

    void SetManager(InGameTextManager* m) { manager_ = m; }
    // False (and nothing changes) when the label is still showing.
    bool ShowText(const std::string& txt, engine::Vector3 position);
    void Update() override;
    // Advances the label by dt seconds (Update passes the frame time).
    void Step(float dt);

private:
    void Place();
    InGameTextManager* manager_ = nullptr;
    float textWidth_ = 0.0f;  // the shown text's width at scale 1, canvas units (0: unmeasured)
};

class InGameTextManager : public engine::Behaviour {
public:
    static constexpr int kPointsLabels = 3;
    std::array<InGameText*, kPointsLabels> pointsTexts{};
    InGameText* praiseText = nullptr;
    InGameText* comboText = nullptr;
    InGameText* bonusText = nullptr;
    engine::Curve bumpAC{
        {0.0f, 0.0f, 0.0f, 4.0f}, {0.55f, 1.18f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    float paddingCombo = 0.5f;
    float paddingPraise = 1.0f;

    // Where drawn labels live; both null on a headless board.
    engine::Canvas* canvas = nullptr;
    engine::Camera* camera = nullptr;
    int requestsDropped = 0;
    // Canvas band the drawn labels stay inside (between the bars), canvas units.
    float minCanvasY = 0.0f;
    float maxCanvasY = 1e9f;

    // Makes the six labels; with a parent rectangle they get text objects of the given sizes.
    void Initialize(engine::RectTransform* parent);

    // Each returns false when its label was busy and the request was dropped.
    bool ShowPoints(engine::Vector3 position, int amount);
    bool ShowCombo(engine::Vector3 position, const std::string& txt);
    bool ShowPraise(engine::Vector3 position, const std::string& txt);
    bool ShowBonus(engine::Vector3 position, const std::string& txt);

    // Drawn labels that would overlap are stacked apart, the stack kept inside the band.
    void LateUpdate() override;

private:
    void SeparateLabels();
    InGameText* MakeLabel(const char* name, engine::RectTransform* parent, float fontSize,
                          bool gradient, uint32_t top, uint32_t bottom);
    std::string scratch_;
};

}  // namespace pellix
