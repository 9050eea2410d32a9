#pragma once
// One pooled ball: a chain ball, a ball held by the shooter, or a shot. The simulation state lives
// here; the visual, its shadow object and their renderers are engine objects the ball positions.
#include <array>

#include "balls/BallType.h"
#include "engine/core/Vector3.h"

namespace pellix::engine {
class GameObject;
class Transform;
class MeshRenderer;
class SpriteRenderer;
}  // namespace pellix::engine

namespace pellix {

class ChainContext;
struct BonusElement;

// Cache-line aligned: the chain pass's fields of one ball share as few lines as they can.
class alignas(64) Ball {
public:
    // What every frame's chain pass reads and writes comes first, in as few cache lines as
    // possible: a board moves hundreds of balls a frame.
    ChainContext* chain = nullptr;             // the board it rolls on
    engine::Transform* trans = nullptr;        // the ball's visual
    engine::Transform* shadowTrans = nullptr;  // the separate shadow/overlay object
    // Place on the track, from the entrance; negative while waiting behind the entrance.
    float distanceTravelled = 0.0f;
    int pathId = 0;
    // Edge of the track's vertex path found by the last placement: the next one starts there.
    int pathEdgeHint = 0;
    bool inPool = true;                      // parked, not in play
    bool onPath = false;                     // belongs to a chain
    bool isShot = false;                     // fired and not yet settled in a chain
    bool isDestroyed = false;                // already destroyed in this life
    bool isStill = false;                    // rear ball of a stopped segment
    bool isRollingBack = false;              // member of a segment rolling back
    bool isFirstRollingBack = false;         // rear ball (head) of a rolling-back segment
    bool isRecoiling = false;                // member of a segment being knocked back
    bool isFirstRecoilingBack = false;       // the ball that leads a knock-back
    bool activeBallFreezeThisFrame = false;  // skip the next move of the index-0 ball once
    bool isVisible = true;
    bool isButterflying = false;  // a released butterfly flying to the exit
    BallType type = BallType::Normal;
    BonusElement* bonus = nullptr;  // overlay marker, or none
    engine::Vector3 position;       // logical position on the board, y = 0
    engine::Vector3 posLastFrame;
    float recoilSpeed = 0.0f;  // current knock-back speed (negative = backwards)
    float tRecoil = 0.0f;      // knock-back time left
    int rollSlot = -1;         // place of its roll waiting in the board's RollBatch, or -1
    // A drawn ball's roll writes these every frame: beside its position, not lines away.
    engine::Vector3 velocity;
    engine::Vector3 rotationAxis;  // axis of the current roll: the heading crossed with up
    float recoilTime = 0.65f;      // length of a knock-back
    int id = 0;                    // index in the pool
    engine::MeshRenderer* meshRenderer = nullptr;
    // 0 = drop shadow, 1 = inner shadow, 2 = shine.
    std::array<engine::SpriteRenderer*, 3> shadowRenderers{};
    int color = 0;  // colour index; -1 for colourless kinds (boosters, butterflies)
    engine::Vector3 shotDirection;
    float timeShot = 0.0f;
    engine::GameObject* fxPS = nullptr;       // attached particle effect, or none
    engine::GameObject* butterfly = nullptr;  // butterfly visual carried by a Butterfly ball
    float butterflySpeed = 0.0f;
    Ball* touchedBall = nullptr;  // chain ball a shot first touched
    bool hasTouchedNextBall = false;
    bool hasTouchedPreviousBall = false;
    float angle = 0.0f;  // signed angle of an inserting shot around its pivot ball, degrees
    engine::Vector3 insertWorldPos;
    bool insertBallClockWise = false;
    float rotSpeed = 500.0f;                 // insertion turn rate, degrees per second
    float aShooter = 0.0f;                   // automatic aim: angle from the launch point
    float dShooter = 0.0f;                   // automatic aim: distance from the launch point
    engine::GameObject* Object3D = nullptr;  // model shown instead of the mesh, or none

    // Chain motion, called by GameManager::MoveBalls.
    void ActiveBallMove();
    void PassiveBallMove(Ball* previous, Ball* beforePrevious);
    void MoveButterflyBall();
    void Move();
    void SetVisibility(bool active);
    void SetBallPos(float x, float y, float z);
    // Notes this frame's place; only where the ball is seen, also its motion (velocity) and
    // its visual's roll. While the board's step gathers rolls (ChainContext::rolls), the usual
    // roll waits there and is done with a group of others, at the latest when the step ends.
    void Rotate();
    // Does its waiting roll now, if any: before its visual is turned or re-parented elsewhere.
    void SettleRoll();
    // Placed through local values (its track container is at the world origin).
    bool DrawnInBoardSpace() const;

    // Knock-back.
    void Recoil(bool isFirst);
    void SpreadedRecoil(float timeLeft);
    void UpdateRecoil(bool isFirstBall);

    // Shot insertion around `previous` (the shot flight's work; the ball ahead waits meanwhile).
    void InsertShotBall(Ball* previous);

    // Colour: the material and inner-shadow tint of colour index `c`.
    void SetColor(int c);

    // A rainbow shot that landed: it matches every colour and is never counted.
    bool IsActiveRainbow() const { return type == BallType::Rainbow && bonus == nullptr; }

private:
    friend class RollBatch;
    // The visual and its shadow at `p`, through local values when `boardSpace`.
    void Place(const engine::Vector3& p, bool boardSpace);
    void Rotate(bool boardSpace);
    void Roll(bool boardSpace);  // Rotate's work for a ball on screen
    void RollNow();              // a roll the batch does not take, done on the spot
    void Spin();  // the turn by this frame's velocity, added onto the visual's orientation
};

}  // namespace pellix
