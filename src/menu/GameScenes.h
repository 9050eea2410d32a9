#pragma once
// The scenes of the game in a window: the home screen ("Menu"), the first launch ("FirstOpen"),
// the dressed board ("Board") and the unlock of a new animal ("NewAnimal").
namespace pellix {

class BoardServices;

// Registers the game's scenes; the boards get `boardServices` (the defaults when empty).
void RegisterGameScenes(BoardServices* boardServices = nullptr);

}  // namespace pellix
