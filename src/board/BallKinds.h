#pragma once
// One row per kind of ball: everything the board, its art, its texts and its counters know about a
// kind lives here, so a new kind is a row (plus its enum value, its counter and its level weight)
// instead of a hunt through every switch on BallType.
#include <cstdint>
#include <span>
#include <string>

#include "balls/BallType.h"
#include "board/GameData.h"
#include "data/LevelData.h"
#include "settings/AudioManager.h"

namespace pellix {

class Ball;
class GameManager;

// What a bonus ball does when it is destroyed in a chain. `shooterFree`: the shooter is not holding
// a bonus bought from stock (a bonus ball never replaces one). Returns false when the kind did not
// go off (a rainbow that already landed as a shot), so nothing is shown, played or counted.
using BallKindEffect = bool (*)(GameManager& gm, Ball& ball, bool shooterFree);

struct BallKind {
    BallType type = BallType::Normal;
    // Name in the achievements list and the local events ("Reverse"); nullptr: not listed.
    const char* name = nullptr;
    // Marker art drawn over the ball (Marks/<marker>); nullptr: the kind has no marker.
    const char* marker = nullptr;
    // Sound played when it goes off (volume 0.6); none when `hasSound` is false.
    bool hasSound = false;
    AudioManager::Sounds sound = AudioManager::Sounds::Bonus_Fireball;
    // Localisation term announced at the ball when it goes off: the board's own field for the
    // kinds whose terms are configured on the board (reverseLoc, ...), or else `termName`;
    // neither: no text.
    std::string GameManager::*term = nullptr;
    const char* termName = nullptr;
    // Counter bumped when it goes off (bonus balls) or its marker is cleared (chained and question
    // balls); nullptr: not counted.
    int32_t GameData::*counter = nullptr;
    // The level record's spawn weight of this timed bonus kind; nullptr: never spawned as one.
    int32_t LevelData::*weight = nullptr;
    // Its effect when destroyed in a chain; nullptr: none.
    BallKindEffect effect = nullptr;
};

// The row of a kind (a row of defaults for a value outside the enum).
const BallKind& KindOf(BallType type);

// The announcement term of a kind that names its own (`termName`), made before the first frame;
// nullptr for the others.
const std::string* KindTermText(BallType type);

// The timed bonus kinds in the order their weights are drawn. The order is part of every seeded
// replay (a weighted pick walks it), so new kinds go at the end.
std::span<const BallType> TimedBonusDrawOrder();

// Every row, in BallType order.
std::span<const BallKind> AllBallKinds();

}  // namespace pellix
