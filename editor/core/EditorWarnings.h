#pragma once
// The live warnings of the editor: the record the level reader would refuse, and the geometry
// rules the shipped level table is held to (tracks inside the band between the bars on the phone
// the levels are framed for, passes and tracks apart, the shooter clear of the tracks, crossings
// square and apart), plus a track under the board's pause button or its three bonus buttons.
#include <string>
#include <vector>

#include "data/LevelData.h"
#include "levelgen/Checks.h"

namespace PellixEditor {

// The board's screen as the game lays it out: bars of 150 canvas units at both ends.
pellix::levelgen::ScreenSetup BoardScreen();

// Button rectangles of the board, in canvas units (origin bottom-left) of a canvas
// `canvasWidth` wide and screen.R high.
struct CanvasRect {
    float x0, y0, x1, y1;
};
std::vector<CanvasRect> BoardButtons(const pellix::levelgen::ScreenSetup& screen);

std::vector<std::string> RuleWarnings(const pellix::LevelData& record);

}  // namespace PellixEditor
