/*
 * Fills a BoardPopups table with lambdas that capture nothing and points BoardPopups::installed at
 * it. The entries get the game manager, counts or ids they need as arguments, so the table holds
 * no state of a particular board.
 */
#include "boardview/BoardPopupsInstaller.h"

#include "board/BoardPopups.h"
#include "board/GameManager.h"
#include "boardview/BonusPopup.h"
#include "boardview/LastChanceManager.h"
#include "boardview/LoseManager.h"
#include "boardview/PauseManager.h"
#include "boardview/WinManager.h"

namespace pellix {

namespace {

// The table is a local static, built on the first call, so the address stored in installed stays
// valid after InstallBoardPopups returns.
BoardPopups& Table() {
    static BoardPopups table{
        .openPause =
            [](GameManager& gm) {
                // A request made while PauseManager::instance is set is ignored.
                if (PauseManager::instance == nullptr) PauseManager::Create(&gm);
            },
        .resumeThroughPause =
            [] {
                // False tells the caller that there was no pause popup to continue.
                if (PauseManager::instance == nullptr) return false;
                PauseManager::instance->Continue();
                return true;
            },
        .openLastChance =
            [](GameManager& gm, int ballsLeft, int lastChanceCount) {
                LastChanceManager* offer = LastChanceManager::Create();
                offer->Initialize(ballsLeft, &gm, lastChanceCount);
            },
        .openLose = [](GameManager&,
                       bool canRetry) { LoseManager::Create()->Initialize(canRetry); },
        .openWin =
            [](GameManager& gm, int level, int score, int stars) {
                WinManager* popup = WinManager::Create();
                popup->Initialize(level, score, stars, &gm);
            },
        .openBonusPurchase = [](GameManager& gm,
                                int bonusId) { BonusPopup::InitializeBonus(bonusId, &gm); },
        .openBoosterPurchase =
            [](GameManager* gm, int boosterId) {
                // A null game manager is replaced by the current GameManager::instance.
                BonusPopup::InitializeBooster(boosterId,
                                              gm != nullptr ? gm : GameManager::instance);
            },
    };
    return table;
}

}  // namespace

void InstallBoardPopups() {
    BoardPopups::installed = &Table();
}

}  // namespace pellix
