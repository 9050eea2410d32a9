#pragma once
// The "Board" scene: what the designer's scene holds — the controller, the pool, the bonus
// manager, the effects keeper, the board builder, the camera, the background and the bars —
// made by code and built from the level record of the player's level.
#include "board/BoardServices.h"
#include "engine/scene/Scene.h"

namespace pellix {

class BoardScene {
public:
    static constexpr const char* kName = "Board";

    // Registers the scene's builder with the SceneManager; every board it makes gets `setup`
    // (whose objects must outlive the registration).
    static void Register(BoardSetup setup = {});
    // Makes the scene's objects and builds the board.
    static void Build(engine::Scene& scene, const BoardSetup& setup = {});
};

}  // namespace pellix
