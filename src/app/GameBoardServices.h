#pragma once
// What the boards of the game ask of the rest of it, as the game answers (BoardMode owns one).
#include "board/BoardServices.h"

namespace pellix::app {

class GameBoardServices : public BoardServices {
public:
    // The continue offer, the bonus purchase or the life popup found too few coins: the shop as
    // a popup over the board.
    void OpenCoinShop() override;
    // The animal the home screen loaded rides the shooter, in its own light; none when the game
    // runs without animals (no manager).
    engine::anim::PuppetModelPtr RiderModel() override;
    int RiderAnimal() override;
    std::optional<engine::Color> AmbientLight() override;
};

}  // namespace pellix::app
