#pragma once
// The popups the level controller opens: the pause popup, the last-chance offer and the win
// popup. They belong to the board's presentation, a layer above the board, so the controller
// reaches them through this table, which the presentation fills in once at start-up
// (InstallBoardPopups in boardview). With an empty table nothing opens: the back key then
// resumes at once, a loss and a win only end the level.
namespace pellix {

class GameManager;

struct BoardPopups {
    // Makes the pause popup for the paused board, unless one is open.
    void (*openPause)(GameManager& gm) = nullptr;
    // The back key on a paused board: resumes through the open pause popup (which waits for its
    // pop-in); false when no pause popup is open.
    bool (*resumeThroughPause)() = nullptr;
    // The continue offer the moment a chain reached its exit.
    void (*openLastChance)(GameManager& gm, int ballsLeft, int lastChanceCount) = nullptr;
    // The lose popup straight away, without the continue offer (nothing a continue buys could
    // still win the level). `canRetry` as LoseManager::Initialize takes it.
    void (*openLose)(GameManager& gm, bool canRetry) = nullptr;
    // The win popup at the end of the victory sequence.
    void (*openWin)(GameManager& gm, int level, int score, int stars) = nullptr;
    // A bonus button with none in stock: the purchase popup for bonus `bonusId` (1..3).
    void (*openBonusPurchase)(GameManager& gm, int bonusId) = nullptr;
    // A booster with none left (the lose popup): the purchase popup for `boosterId` (1..2).
    void (*openBoosterPurchase)(GameManager* gm, int boosterId) = nullptr;

    static inline BoardPopups* installed = nullptr;
};

}  // namespace pellix
