#pragma once
// Board invariants with shots in play: a shot still turning into its slot sits in a chain but is
// neither counted under its colour nor in line yet, so it is left out of those two checks.
#include <string>

namespace pellix {
class GameManager;
}

namespace pellix::testing_board {

class BoardHarness;

// Empty when consistent; otherwise every problem found, one per line.
std::string CheckShotInvariants(const GameManager& g);
std::string CheckShotInvariants(const BoardHarness& h);

// Steps frames with the shot invariants checked after each; returns the first problem, if any.
std::string StepChecked(BoardHarness& h, int frames);

}  // namespace pellix::testing_board
