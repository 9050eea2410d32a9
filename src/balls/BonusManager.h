#pragma once
// Overlays on chain balls: chained and question balls rolled at spawn, and the timed bonus balls.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "balls/BallType.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace pellix::engine {
class Transform;
class SpriteRenderer;
}  // namespace pellix::engine

namespace pellix {

class Ball;
class ChainContext;
class GameManager;

// A marker: free in the pool, or linked to exactly one ball.
struct BonusElement {
    BallType type = BallType::Normal;
    engine::Transform* trans = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    bool isActive = false;
    Ball* ball = nullptr;
    float t = 0.0f;  // age, seconds
    engine::Color color = engine::Color::white();
};

// A timed bonus kind and its relative chance.
struct BonusWeight {
    BallType kind = BallType::Normal;
    int weight = 0;
    bool operator==(const BonusWeight&) const = default;
};

class BonusManager : public engine::Behaviour {
public:
    // The board the bonuses act on (timed bonuses, the bought ones) and the chain side of it the
    // markers need; both are the level controller, wired by the board scene.
    GameManager* gm = nullptr;
    ChainContext* chain = nullptr;
    engine::Transform* bonusContainer = nullptr;
    bool hasBonus = false;
    float tBonus = 0.0f;
    float nextBonus = 0.0f;
    std::vector<float> timeBonusSpawn;  // [min, max] seconds between bonus balls
    float timeBonusAlive = 8.0f;
    float timeBeforeBlinking = 4.0f;
    int maxSimultaneousBonus = 2;
    int totalWeight = 0;
    // The timed bonus kinds with their spawn weights, in the order the weighted pick walks them.
    std::vector<BonusWeight> bonusWeights;
    int chainBallPercent = 0;
    int questionBallPercent = 0;
    engine::MaterialPtr questionMat;
    engine::MaterialPtr chainMat;
    std::vector<std::unique_ptr<BonusElement>> bonusPool;
    int poolLength = 0;
    std::vector<BonusElement*> activeBonuses;
    int activeBonusCount = 0;
    bool usingBonus = false;

    // An empty list means the level has no timed bonus balls.
    void Initialize(const std::vector<float>& timeRange, const std::vector<BonusWeight>& weights,
                    int chainPercent, int questionPercent, int maxBonus);
    void SetBallType(Ball* ball);
    void BonusManagerUpdate();
    void AttachBonusToBall(Ball* ball, BallType kind);
    void RemoveBonusFromBall(Ball* ball);
    BonusElement* GetFromPool();
    BallType GetBonusType();
    float GetNextBonusTime();
    // The stock labels of the three bonus buttons: "<b>+</b>" at size 20 for none, the count at
    // 20 below 10 and at 16 up to 99, "99<b>+</b>" at 12 from 100 on. The board's view draws
    // them; sizes are those of a 20-unit label, the view scales them to its buttons.
    struct StockLabel {
        std::string text;
        float fontSize = 20;
        friend bool operator==(const StockLabel&, const StockLabel&) = default;
    };
    static StockLabel StockLabelFor(int32_t count);
    std::array<StockLabel, 3> bonusTxts{};
    void SetBonusTxts();

    // --- Special shots, in-level bonuses from stock ---
    engine::MaterialPtr rainbowMat, fireballMat, arrowMat, colorBonusMat;
    // Localisation terms of the announcements.
    std::string megaFireballLoc = "MegaFireball";
    std::string clearOneColorLoc = "ClearOneColor";
    std::string bombLoc = "BombBonus";
    std::string lastAnnouncement;  // the latest announcement asked of the board's texts
    int cantUseBonusCount = 0;     // refused bonus presses (the board shakes the button)
    // The purchase popup stands in as a request: the bonus id (1..3) it was asked for, 0 none.
    int purchaseRequested = 0;

    void UseTripleFireBonus();
    void UseCleanColorBonus();
    void UseBombBonus();
    void CantUseBonus();
    void AttachFirePS(Ball* ball);
    void AttachElectricPS(Ball* ball);
    void AttachElectricColorPS(Ball* ball);
};

}  // namespace pellix
