#pragma once
// Kinds of ball. The integer values are fixed: level tools and saved analytics refer to them.
namespace pellix {

enum class BallType : int {
    Normal = 0,
    Fireball = 1,
    MegaFireball = 2,
    Arrow = 3,
    Bomb = 4,
    Tnt = 5,
    Electric = 6,
    Meteor = 7,  // no behaviour; kept so the numbering stays stable
    Paint = 8,
    Rainbow = 9,
    Reverse = 10,
    Freeze = 11,
    Acceleration = 12,  // no behaviour
    Slow = 13,
    Chain = 14,
    Water = 15,  // no behaviour
    Question = 16,
    Butterfly = 17,
};

// Number of kinds (the last value plus one); tables indexed by kind use it.
inline constexpr int kBallTypeCount = static_cast<int>(BallType::Butterfly) + 1;

}  // namespace pellix
