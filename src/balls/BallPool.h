#pragma once
// Every ball of the board — chain balls, the shooter's two balls and shots — comes from this
// pool and goes back to it. All balls are made at level start; a spawn only reactivates one.
#include <memory>
#include <vector>

#include "balls/Ball.h"
#include "balls/BallType.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace pellix::engine {
class Transform;
}

namespace pellix {

class ChainContext;

class BallPool : public engine::Component {
public:
    ChainContext* chain = nullptr;  // the board its balls roll on
    engine::Transform* poolContainer = nullptr;
    // The ball template's x scale: the ball size D used everywhere on the board.
    float ballTemplateScale = 0.5f;
    float ballDiameter = 0.5f;
    int poolSize = 0;  // balls created so far (starts from the configured value)
    std::vector<std::unique_ptr<Ball>> poolBalls;  // index = Ball::id

    // Looks of a fresh ball, captured from ball 0 to undress butterflies.
    engine::SpritePtr innerShadowSprite;
    engine::Color dropShadowColor;
    engine::Color shineColor;

    // Shared assets of the ball template (configured by the board scene).
    engine::MeshPtr ballMesh;
    std::vector<engine::MaterialPtr> ballMaterials;  // per colour index
    engine::MaterialPtr butterflyBallMaterial;
    engine::SpritePtr dropShadowSprite;
    engine::SpritePtr shineSprite;
    engine::SpritePtr largeInnerShadowSprite;

    ~BallPool() override;

    void InitializePool();
    void InstantiateBalls();
    Ball* InstantiateBall(int id);
    Ball* GetBallFromPool();
    void ActivateBall(Ball* ball);
    void PutBallBackToPool(Ball* ball);

    // Spawn-time dressing of the colourless kinds.
    void DressAsButterfly(Ball* ball);
    void DressAsBooster(Ball* ball, BallType kind);

    // Balls currently parked.
    int ParkedCount() const;
};

}  // namespace pellix
