#pragma once
// The "Board" scene: what the designer's scene holds — the controller, the pool, the bonus
// manager, the effects keeper, the board builder, the camera, the background and the bars —
// made by code and built from the level record of the player's level.
#include <functional>

#include "engine/scene/Scene.h"

namespace pellix {

class LevelBuilder;

class BoardScene {
public:
    static constexpr const char* kName = "Board";

    // Registers the scene's builder with the SceneManager.
    static void Register();
    // Makes the scene's objects and builds the board.
    static void Build(engine::Scene& scene);
    // Called with the wired builder just before it builds the board: the windowed game gives
    // the scene its pictures and materials here (headless runs leave it empty).
    static inline std::function<void(LevelBuilder&)> beforeBuild;
};

}  // namespace pellix
