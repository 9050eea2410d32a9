#pragma once
// What the boards of the game ask of the rest of it, as the game answers (BoardMode owns one).
#include "board/BoardServices.h"

namespace pellix::app {

class GameBoardServices : public BoardServices {
public:
    // The continue offer, the bonus purchase or the life popup found too few coins: the shop as
    // a popup over the board.
    void OpenCoinShop() override;
};

}  // namespace pellix::app
