#include "board/AutomaticAim.h"

#include <algorithm>
#include <cmath>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/ChainContext.h"

namespace pellix {

using engine::Vector3;

void AutomaticAim::AutoAim(Ball* shot) {
    if (shot->type != BallType::Normal) return;
    if (gm == nullptr) gm = shot->chain;
    if (diameter <= 0.0f && gm->_BallPool != nullptr) diameter = gm->_BallPool->ballDiameter;
    posShotBall = Vector3(shot->position.x, 0.0f, shot->position.z);
    inFields.clear();
    for (auto& chain : gm->ballsOnPath) {
        for (Ball* ball : chain) {
            dirBall = ball->position - posShotBall;
            angleBall = Vector3::SignedAngle(shot->shotDirection, dirBall, Vector3::up());
            if (angleBall > -fieldAngle && angleBall < fieldAngle) {
                ball->aShooter = angleBall;
                ball->dShooter = dirBall.magnitude();
                inFields.push_back(ball);
            }
        }
    }
    count = static_cast<int>(inFields.size());
    if (count < 2) return;

    // Keep only the far candidates, those within 2 D of the farthest: the balls nearest the
    // shooter are the front of the chain the shot will meet anyway, while the bend is meant for
    // the group the player is reaching for at the far end of the field.
    float farthest = 0.0f;
    for (const Ball* b : inFields)
        farthest = std::max(farthest, b->dShooter);
    const float keepFrom = farthest - 2.0f * diameter;
    inFields.erase(std::remove_if(inFields.begin(), inFields.end(),
                                  [keepFrom](const Ball* b) { return b->dShooter < keepFrom; }),
                   inFields.end());

    closestId = -1;
    closest = 0.0f;
    for (size_t k = 0; k < inFields.size(); ++k) {
        const Ball* b = inFields[k];
        if (b->color != shot->color) continue;
        const float a = std::fabs(b->aShooter);
        if (closestId < 0 || a < closest) {
            closest = a;
            closestId = static_cast<int>(k);
        }
    }
    if (closestId < 0) return;
    const Vector3 toTarget = (inFields[closestId]->position - posShotBall).normalized();
    shot->shotDirection = shot->shotDirection * 0.5f + toTarget * 0.5f;
}

}  // namespace pellix
