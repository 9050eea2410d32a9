#pragma once
// A tiny stand-in for an animal: one picture-less part and the clips the board asks for by name,
// with the transitions every animal's rig has (any state to Idle on "Idle", to Success on
// "Celebrate"). Its kick slides the whole model sideways, so a kick in place shows.
#include "board/BoardServices.h"
#include "engine/anim/Puppet.h"

namespace pellix::testing_board {

engine::anim::PuppetModelPtr RiderFixture(int animal);

// Services that put the fixture of `animal` on the shooter.
class RiderServices : public BoardServices {
public:
    explicit RiderServices(int animal) : animal_(animal), model_(RiderFixture(animal)) {}
    engine::anim::PuppetModelPtr RiderModel() override { return model_; }
    int RiderAnimal() override { return animal_; }

private:
    int animal_;
    engine::anim::PuppetModelPtr model_;
};

}  // namespace pellix::testing_board
