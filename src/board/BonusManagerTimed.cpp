// Timed bonus balls (their spawn timer, blinking and expiry), the in-level bonuses spent from
// stock, and the particle effects of special shots.
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/BoardPopups.h"
#include "board/GameManager.h"
#include "board/Shooter.h"
#include "data/SaveManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace pellix {

using engine::Random;
using engine::Time;

void BonusManager::Initialize(const std::vector<float>& timeRange,
                              const std::vector<BonusWeight>& weights, int chainPercent,
                              int questionPercent, int maxBonus) {
    bonusWeights = weights;
    chainBallPercent = chainPercent;
    questionBallPercent = questionPercent;
    maxSimultaneousBonus = maxBonus;
    if (gm != nullptr) gm->bonusUsed = {0, 0, 0};
    totalWeight = 0;
    // A negative weight would make the weighted pick skip kinds unpredictably.
    for (const BonusWeight& w : bonusWeights)
        totalWeight += w.weight > 0 ? w.weight : 0;
    // Weights 3, -2 and 5 total 8. An empty list, or one with no positive weight, totals 0 and
    // turns timed bonuses off.
    hasBonus = totalWeight > 0;
    if (hasBonus) {
        // The range must be stored before the first delay is drawn.
        timeBonusSpawn = timeRange;
        nextBonus = GetNextBonusTime();
    }
    usingBonus = false;
    SetBonusTxts();
    activeBonuses.reserve(16);
}

// The second value drops as the text gets longer: 7 gives 20, 42 gives 16, and 100 or more shows
// 99+ with 12.
BonusManager::StockLabel BonusManager::StockLabelFor(int32_t count) {
    if (count <= 0) return {"<b>+</b>", 20};
    if (count < 10) return {std::to_string(count), 20};
    if (count < 100) return {std::to_string(count), 16};
    return {"99<b>+</b>", 12};
}

void BonusManager::SetBonusTxts() {
    // Without a player record the labels keep their previous text.
    if (!SaveManager::playerData) return;
    const PlayerData& p = *SaveManager::playerData;
    bonusTxts[0] = StockLabelFor(p.bonus1);
    bonusTxts[1] = StockLabelFor(p.bonus2);
    bonusTxts[2] = StockLabelFor(p.bonus3);
}

void BonusManager::BonusManagerUpdate() {
    // While a stock bonus is in use this return stops both the spawn timer and the ageing of
    // bonuses already on balls.
    if (!hasBonus || usingBonus || gm == nullptr) return;
    const float dt = Time::deltaTime();
    // At the cap the timer holds its value instead of restarting, so the wait resumes where it
    // stopped.
    if (activeBonusCount < maxSimultaneousBonus) tBonus += dt;
    // The timer is reset only after a ball is accepted. An empty chain, a shot ball or one no more
    // than 0.5 along its track leaves it expired, and the next frame draws again.
    if (tBonus > nextBonus && gm->_PathCount > 0) {
        const int p = Random::Range(0, gm->_PathCount);
        const std::vector<Ball*>& chain = gm->ballsOnPath[p];
        if (!chain.empty()) {
            Ball* ball = chain[Random::Range(0, static_cast<int>(chain.size()))];
            if (!ball->isShot && ball->distanceTravelled > 0.5f) {
                // A pick that lands on a special ball is spent without effect.
                AttachBonusToBall(ball, GetBonusType());
                tBonus = 0.0f;
                nextBonus = GetNextBonusTime();
            }
        }
    }
    // Walking from the back and checking k against the size again keeps the index valid if
    // removing a bonus shortens the list.
    for (int k = static_cast<int>(activeBonuses.size()) - 1; k >= 0; --k) {
        if (k >= static_cast<int>(activeBonuses.size())) continue;
        BonusElement* e = activeBonuses[k];
        e->t += dt;
        if (e->t >= timeBeforeBlinking) {
            // The cosine starts at 1, so blinking begins from full opacity without a jump. Alpha
            // reaches 0 after about 0.39 seconds and a full cycle takes about 0.79.
            e->color.a = std::cos((e->t - timeBeforeBlinking) * 8.0f) * 0.5f + 0.5f;
            if (e->sprite != nullptr) e->sprite->color = e->color;
        }
        if (e->t > timeBonusAlive && e->ball != nullptr) {
            // Expiry can fall anywhere in the blink, so the element's colour is made opaque again
            // before the bonus is removed.
            e->color.a = 1.0f;
            RemoveBonusFromBall(e->ball);
        }
    }
}

void BonusManager::CantUseBonus() {
    cantUseBonusCount += 1;
}

namespace {

// Returns a pointer into the record itself, so the caller's change lands in the save data. Any
// index other than 0 or 1 selects the third stock.
int32_t* Stock(PlayerData& pd, int index) {
    switch (index) {
        case 0:
            return &pd.bonus1;
        case 1:
            return &pd.bonus2;
        default:
            return &pd.bonus3;
    }
}

}  // namespace

namespace {

// Shared steps of the three bonus buttons; false when the press was refused or sent to the
// purchase popup.
bool SpendBonus(BonusManager& m, int index) {
    GameManager* gm = m.gm;
    // Every refusal comes before anything is changed, so a refused press costs no stock.
    if (m.usingBonus || gm == nullptr || gm->gameWon || gm->gameIntro || gm->gameLost ||
        gm->gamePaused || gm->isShooterTuto) {
        m.CantUseBonus();
        return false;
    }
    if (!SaveManager::playerData) {
        m.CantUseBonus();
        return false;
    }
    int32_t* stock = Stock(*SaveManager::playerData, index);
    // An empty stock is not counted as a refusal: the request is noted as 1 to 3 even when no
    // popup can open. A negative stock is brought back to 0 here.
    if (*stock <= 0) {
        *stock = 0;
        m.purchaseRequested = index + 1;
        if (BoardPopups::installed != nullptr && BoardPopups::installed->openBonusPurchase) {
            BoardPopups::installed->openBonusPurchase(*gm, index + 1);
        }
        return false;
    }
    if (static_cast<int>(gm->bonusUsed.size()) > index) gm->bonusUsed[index] += 1;
    *stock -= 1;
    // Saving comes after the deduction and before the caller arms the shooter. The labels are
    // refreshed last because they read the reduced stock.
    SaveManager::SavePlayerData();
    m.SetBonusTxts();
    return true;
}

// Call only after SpendBonus returned true, which guarantees that gm is set. Raising usingBonus
// makes further presses fail and pauses the timed bonuses.
void Announce(BonusManager& m, const std::string& term, int index) {
    m.lastAnnouncement = term;
    m.usingBonus = true;
    m.gm->pathsFrozen = true;
    m.gm->events.Push(BoardEventType::StockBonusSpent, index);
    m.gm->ReportAnalytics();
}

}  // namespace

void BonusManager::UseTripleFireBonus() {
    // The index passed here picks the stock, the usage counter and the event's value, so it must
    // match the one given to Announce.
    if (!SpendBonus(*this, 0)) return;
    Announce(*this, megaFireballLoc, 0);
    if (gm->_Shooter != nullptr) gm->_Shooter->SetShooterAsMegaFire();
}

void BonusManager::UseCleanColorBonus() {
    if (!SpendBonus(*this, 1)) return;
    Announce(*this, clearOneColorLoc, 1);
    if (gm->_Shooter != nullptr) gm->_Shooter->SetShooterAsColorBonus();
}

void BonusManager::UseBombBonus() {
    if (!SpendBonus(*this, 2)) return;
    Announce(*this, bombLoc, 2);
    if (gm->_Shooter != nullptr) gm->_Shooter->SetShooterAsBombBonus();
}

namespace {

engine::GameObject* MakeEffect(BonusManager& m, Ball* ball, const char* name) {
    engine::GameObject* fx = engine::GameObject::Create(name, m.bonusContainer);
    // The ball's position is copied once, at creation; the object's parent is the bonus container,
    // not the ball.
    if (ball->trans != nullptr) fx->transform()->SetPosition(ball->trans->position());
    return fx;
}

}  // namespace

void BonusManager::AttachFirePS(Ball* ball) {
    if (fireballMat && ball->meshRenderer != nullptr) ball->meshRenderer->SetMaterial(fireballMat);
    // An effect is made only if the ball has none, so repeated calls do not stack them. A ball
    // that already carries another effect keeps it and changes only its material.
    if (ball->fxPS == nullptr) ball->fxPS = MakeEffect(*this, ball, "FireFX");
}

void BonusManager::AttachElectricPS(Ball* ball) {
    if (arrowMat && ball->meshRenderer != nullptr) ball->meshRenderer->SetMaterial(arrowMat);
    if (ball->fxPS == nullptr) ball->fxPS = MakeEffect(*this, ball, "ElectricFX");
}

void BonusManager::AttachElectricColorPS(Ball* ball) {
    if (colorBonusMat && ball->meshRenderer != nullptr) {
        ball->meshRenderer->SetMaterial(colorBonusMat);
    }
    if (ball->fxPS == nullptr) ball->fxPS = MakeEffect(*this, ball, "ElectricColorFX");
}

}  // namespace pellix
