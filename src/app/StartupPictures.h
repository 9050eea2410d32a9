#pragma once
// The pictures the game's first scene shows in its first frame, decoded on other threads while
// the window opens (engine::Resources::Prefetch): opening a window costs a desktop more than
// all of them together, so the scene finds them ready.
#include <string>

#include "engine/render/Resources.h"

namespace pellix::app {

// "Menu" (the home screen) or "Board" (playing `level`); an empty list for other scenes.
// Reads the level's record through the package for its background.
engine::Resources::PrefetchList FirstScenePictures(const std::string& scene, int level);

// Starts the prefetch for a window `height` pixels tall (the density its screen will pick).
void PrefetchFirstScene(const std::string& scene, int level, int height);

}  // namespace pellix::app
