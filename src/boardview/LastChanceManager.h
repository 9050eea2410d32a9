#pragma once
// The last-chance offer, opened the moment a chain reaches its exit: continue the same level for
// coins, at a price that grows with every loss of the attempt. Declining may first slide in the
// local-event progress the player would throw away; declining again (or with nothing to show)
// opens the lose popup.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/GameData.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Curve.h"

namespace pellix::engine {
class Image;
class PopupAnimator;
class RectTransform;
class ShadowText;
}  // namespace pellix::engine

namespace pellix {

class GameManager;

// One progress row: a local event type and the count this attempt added to it.
struct AchievementRow {
    std::string eventType;
    int count = 0;
    std::string icon;  // the running event's picture; empty: the row shows the count alone
};

// The rows, in the fixed table order, for the running events among the counts of `data`.
// `isRunning` answers whether an event of that type runs; empty: none runs.
std::vector<AchievementRow> AchievementRows(const GameData& data,
                                            const std::function<bool(std::string_view)>& isRunning);

class LastChanceManager : public engine::Behaviour {
public:
    static inline LastChanceManager* instance = nullptr;
    // Whether a local event of a type runs: the board's services (none does until the local
    // events exist).
    static bool IsEventRunning(std::string_view eventType);

    // Makes the popup from its template (canvas, panels, labels, buttons).
    static LastChanceManager* Create();

    // --- Scene-set ---
    engine::Image* bgImg = nullptr;
    engine::RectTransform* popupRect = nullptr;
    engine::PopupAnimator* popIn = nullptr;  // backdrop and panel, on bumpUIAC
    engine::RectTransform* rewindRect = nullptr;
    engine::RectTransform* achievementsRect = nullptr;
    engine::RectTransform* rowTemplate = nullptr;
    engine::ShadowText* descriptionTxt = nullptr;
    engine::ShadowText* topCoinsTxt = nullptr;
    engine::ShadowText* priceTxt = nullptr;
    engine::Curve bumpUIAC = engine::Curve::PopIn();
    engine::Curve smoothOutAC = engine::Curve::SmoothOut();
    std::string loseClassicLoc = "loseClassic";
    std::string loseButterflyLoc = "loseButterfly";
    std::string loseTimerLoc = "loseTimer";

    // --- Runtime ---
    GameManager* gameManager = nullptr;
    int lastChanceCount = 0;
    int price = 0;
    bool closedOnce = false;
    std::string description;  // what descriptionTxt shows
    std::vector<AchievementRow> rowsShown;
    int coinShopRequests = 0;

    void Initialize(int ballsLeft, GameManager* gm, int lastChanceCount);
    // False when the coins did not cover the price (the coin shop was asked for instead).
    bool BuyAndContinue();
    void SkipContinue();
    void SuccessPayOrWatch();

    void OnDestroy() override;

private:
    bool BuildAchievementRows();
    engine::Routine Slide();
};

}  // namespace pellix
