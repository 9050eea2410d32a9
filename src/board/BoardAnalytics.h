#pragma once
// The board's analytics rows (design events, the stock bonus currency event), written from the
// step's events by one reader instead of from the systems that made them. The board reads after
// its step and routines (GameManager::LateUpdate) and at the end of the calls the screens make
// into it (scene start, a win, a final loss, a bonus spent, the tutorial's switch) and before the
// win popup opens, so every row still goes out in the frame, and in the order, its moment
// happened, also among the rows the popups write themselves.
#include <cstdint>

namespace pellix {

class GameManager;
struct BoardEvent;

class BoardAnalytics {
public:
    // Writes the rows of the board's events since the last read, through its services.
    void Read(GameManager& gm);

private:
    void Row(GameManager& gm, const BoardEvent& e);

    uint64_t cursor_ = 0;
};

}  // namespace pellix
