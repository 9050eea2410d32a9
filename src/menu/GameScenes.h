#pragma once
// The scenes of the game in a window: the home screen ("Menu"), the first launch ("FirstOpen")
// and the dressed board ("Board").
namespace pellix {

// Registers the game's scenes and the board's life rule.
void RegisterGameScenes();

}  // namespace pellix
