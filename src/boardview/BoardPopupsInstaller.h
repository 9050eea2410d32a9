#pragma once
// Hands the level controller the board's popups (pause, last chance, win). Every program that
// shows a board calls it once before the first board scene; calling it again changes nothing.
namespace pellix {

void InstallBoardPopups();

}  // namespace pellix
