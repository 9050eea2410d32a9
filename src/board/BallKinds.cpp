/*
 * Describes the ball kinds as a compile-time table indexed by enum value, so a lookup is a range
 * check and an array access. Each row ties a kind to its texts, counter, spawn weight and effect
 * through pointers to members and functions, and the effects forward to the GameManager they are
 * given. The row order must match BallType, which a static_assert enforces. Nothing here changes
 * after start-up, so returned references, pointers and spans stay valid while the program runs.
 */
#include "board/BallKinds.h"

#include <array>
#include <string>

#include "balls/Ball.h"
#include "board/GameManager.h"
#include "board/Shooter.h"

namespace pellix {

namespace {

using S = AudioManager::Sounds;

// The shooter's primary ball takes the kind (a bought bonus keeps the shooter).
bool LoadShooter(GameManager& gm, Ball& ball, bool shooterFree) {
    // When a bought bonus is held the shooter stays as it is, yet the result is still true, so the
    // kind counts as having gone off.
    if (shooterFree) gm._Shooter->SetShooterAsBonus(ball.type);
    return true;
}

bool LoadShooterUnlessLanded(GameManager& gm, Ball& ball, bool shooterFree) {
    // A rainbow that landed as a shot carries no marker and does nothing more.
    if (ball.bonus == nullptr) return false;
    return LoadShooter(gm, ball, shooterFree);
}

bool Blast(GameManager& gm, Ball& ball, bool) {
    gm.WaitOneFrameAndBlastBomb(ball.position);
    return true;
}

// Acts on the destroyed ball's own path only, while Freeze and Slow below pass no path at all.
bool Reverse(GameManager& gm, Ball& ball, bool) {
    gm.ReversePath(ball.pathId);
    return true;
}

bool Freeze(GameManager& gm, Ball&, bool) {
    gm.FreezePaths();
    return true;
}

bool Slow(GameManager& gm, Ball&, bool) {
    gm.SlowPaths();
    return true;
}

using T = BallType;
using GM = GameManager;
using GD = GameData;
using LD = LevelData;

// In BallType order (checked below). Kinds without a row of their own are plain balls to the
// board.
constexpr std::array<BallKind, kBallTypeCount> kTable = {{
    {.type = T::Normal},
    {.type = T::Fireball,
     .name = "Fireball",
     .marker = "Fireball",
     .term = &GM::fireballLoc,
     .counter = &GD::fireballTriggered,
     .weight = &LD::fireBallBonusChance,
     .effect = LoadShooter},
    {.type = T::MegaFireball, .marker = "Fireball"},
    {.type = T::Arrow,
     .name = "Arrow",
     .marker = "Arrow",
     .term = &GM::sniperLoc,
     .counter = &GD::arrowTriggered,
     .weight = &LD::arrowBonusChance,
     .effect = LoadShooter},
    {.type = T::Bomb,
     .name = "Bomb",
     .marker = "Bomb",
     .counter = &GD::bombTriggered,
     .weight = &LD::bombBonusChance,
     .effect = Blast},
    {.type = T::Tnt},
    {.type = T::Electric, .marker = "Arrow"},
    {.type = T::Meteor},
    {.type = T::Paint},
    {.type = T::Rainbow,
     .name = "Rainbow",
     .marker = "Rainbow",
     .term = &GM::multicolorLoc,
     .counter = &GD::rainbowTriggered,
     .weight = &LD::rainbowBonusChance,
     .effect = LoadShooterUnlessLanded},
    {.type = T::Reverse,
     .name = "Reverse",
     .marker = "Reverse",
     .hasSound = true,
     .sound = S::Booster_Reverse,
     .term = &GM::reverseLoc,
     .counter = &GD::reverseTriggered,
     .weight = &LD::reverseBonusChance,
     .effect = Reverse},
    {.type = T::Freeze,
     .name = "Freeze",
     .marker = "Freeze",
     .hasSound = true,
     .sound = S::Booster_Freeze,
     .term = &GM::freezeLoc,
     .counter = &GD::freezeTriggered,
     .weight = &LD::freezeBonusChance,
     .effect = Freeze},
    {.type = T::Acceleration},
    {.type = T::Slow,
     .name = "Slow",
     .marker = "Slow",
     .hasSound = true,
     .sound = S::Booster_Freeze,
     .term = &GM::slowLoc,
     .counter = &GD::slowTriggered,
     .weight = &LD::slowBonusChance,
     .effect = Slow},
    // Overlays rolled at spawn: counted when their marker is cleared, no effect of their own.
    {.type = T::Chain, .name = "Chains", .marker = "Chain", .counter = &GD::chainedBroken},
    {.type = T::Water},
    {.type = T::Question,
     .name = "Questions",
     .marker = "Question",
     .counter = &GD::questionRevealed},
    {.type = T::Butterfly},
}};

// Also catches a table that is too short: std::array fills absent rows with defaults whose type is
// Normal, value 0, so the last index would not match.
constexpr bool InEnumOrder() {
    for (int i = 0; i < kBallTypeCount; ++i) {
        if (static_cast<int>(kTable[i].type) != i) return false;
    }
    return true;
}
static_assert(InEnumOrder(), "one row per BallType, in enum order");

// Built with the program, so announcing never allocates mid-frame.
const std::array<std::string, kBallTypeCount> kTermTexts = [] {
    // Rows without a termName keep an empty string, which KindTermText never hands out because it
    // tests termName again.
    std::array<std::string, kBallTypeCount> texts;
    for (int i = 0; i < kBallTypeCount; ++i) {
        if (kTable[i].termName != nullptr) texts[i] = kTable[i].termName;
    }
    return texts;
}();

}  // namespace

// The result points into kTermTexts, so the caller must not free it and may keep it. That array is
// filled during static initialisation, so other static initialisers should not rely on it.
const std::string* KindTermText(BallType type) {
    const int i = static_cast<int>(type);
    if (i < 0 || i >= kBallTypeCount || kTable[i].termName == nullptr) return nullptr;
    return &kTermTexts[i];
}

const BallKind& KindOf(BallType type) {
    static constexpr BallKind none{};
    const int i = static_cast<int>(type);
    // The fallback row reports type Normal, not the value asked for, and has no effect, counter or
    // marker, so callers can read it without a null check.
    return i >= 0 && i < kBallTypeCount ? kTable[i] : none;
}

std::span<const BallKind> AllBallKinds() {
    return kTable;
}

std::span<const BallType> TimedBonusDrawOrder() {
    // Reverse, Bomb, Slow, Freeze, Rainbow, Fireball, Arrow: the order of the first levels' tables.
    static constexpr std::array order = {BallType::Reverse, BallType::Bomb,    BallType::Slow,
                                         BallType::Freeze,  BallType::Rainbow, BallType::Fireball,
                                         BallType::Arrow};
    // The array is static because the span only points at it; a plain local would be gone once the
    // function returns.
    return order;
}

}  // namespace pellix
