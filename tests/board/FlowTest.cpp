// The level outcome and the board's flow, driven through the board harness: the loss and its
// continue, the victory trail and its final points, the scene after a win, the popups' rules,
// the clock and the lives across a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "balls/BonusManager.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "board/Shooter.h"
#include "board/harness/BoardHarness.h"
#include "board/harness/RiderFixture.h"
#include "board/tutorial/Tutorial.h"
#include "boardview/ConfirmQuit.h"
#include "boardview/LastChanceManager.h"
#include "boardview/LoseManager.h"
#include "boardview/PauseManager.h"
#include "boardview/WinManager.h"
#include "data/SaveManager.h"
#include "engine/anim/PuppetDrawers.h"
#include "engine/core/Clock.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "life/LifePopup.h"
#include "settings/StaticData.h"

namespace pellix::testing_board {
namespace {

// Harness steps are counted in frames, so waits are written as multiples of this. Where a check
// follows a timed change, a few frames are added, as in 2 * kSecond + 5 = 125 frames, to land just
// past the deadline and not on it.
constexpr int kSecond = 60;  // frames

// The popups' texts are checked in English.
class EnglishTexts : public ::testing::Environment {
public:
    void SetUp() override { engine::Localization::Get().LoadDefault(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may free it. The
// initialiser of this namespace-scope constant does the registering before RUN_ALL_TESTS, which is
// why the pointer itself is not read again.
const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

// A straight 12-unit track fills quickly: the lead ball reaches the exit in a few seconds.
void PlayUntilLost(BoardHarness& h) {
    // The limit of 20000 frames is about 333 seconds of play. A failed ASSERT leaves only this
    // helper: the calling test is marked as failed but carries on with its next line.
    ASSERT_TRUE(h.StepUntil([&] { return h.gm().gameLost; }, 20000));
}

// Empties the chains as if the last ball had just been destroyed, so the board is won.
void ClearBoard(BoardHarness& h) {
    GameManager& gm = h.gm();
    // Marks every ball of the level as already entered, so that the emptied track does not look
    // like one still waiting for balls.
    gm._GameData.ballInitiated = gm._ballTargets;
    for (auto& chain : gm.ballsOnPath) {
        for (Ball* b : chain) {
            // The ball leaves the path before it goes back to the pool, so a pooled ball is not
            // still flagged as part of a chain. The chain is cleared only after the loop, since
            // the loop is iterating over it.
            b->onPath = false;
            gm._BallPool->PutBallBackToPool(b);
        }
        chain.clear();
    }
    // The per-path counts are stored apart from the chains, so clearing the vectors does not bring
    // them to zero.
    std::fill(gm.ballsOnPathCount.begin(), gm.ballsOnPathCount.end(), 0);
}

TEST(Continue, PaidContinueResumesWithChainsPushedBackAndRollBacksCancelled) {
    BoardHarness h(StraightLevel(12.0f, 40));
    GameManager& gm = h.gm();
    // Enough for the first offer at 100, which leaves the 350 checked below. The second offer, at
    // 200, is only read and not bought.
    SaveManager::playerData->coins = 450;
    PlayUntilLost(h);
    LastChanceManager* offer = LastChanceManager::instance;
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->price, 100);
    EXPECT_EQ(offer->description, "Only " + std::to_string(gm._ballsLeft) + " balls left!");

    // A knock-back and a roll-back under way when the chain reached the exit.
    std::vector<Ball*>& chain = gm.ballsOnPath[0];
    // The flags are set by hand on balls 1 and 2, so the chain must be long enough to index; an
    // ASSERT stops the test before an out-of-range access.
    ASSERT_GE(chain.size(), 4u);
    chain[1]->isRecoiling = true;
    chain[1]->isFirstRecoilingBack = true;
    chain[2]->isRollingBack = true;
    chain[2]->isFirstRollingBack = true;
    // Taken before the purchase, as the push-back is measured against where the balls stood at the
    // loss.
    const auto before = h.Distances(0);

    ASSERT_TRUE(offer->BuyAndContinue());
    EXPECT_EQ(SaveManager::playerData->coins, 350);
    EXPECT_TRUE(gm.hasUnLost);
    // Checked before any frame is stepped: the purchase itself must drop the recoil and roll-back
    // flags, not the movement that follows.
    for (const Ball* b : chain) {
        EXPECT_FALSE(b->isRecoiling || b->isRollingBack || b->isFirstRollingBack ||
                     b->isFirstRecoilingBack);
    }
    h.Step(kSecond);
    EXPECT_TRUE(gm.gameLost) << "the push-back lasts two seconds";
    const auto mid = h.Distances(0);
    // One of the two seconds has passed, so each ball is half way through the 10-unit push-back, 5
    // units behind its place at the loss. The index runs over the balls of the first snapshot, so
    // the chain must not get shorter during the push-back.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(before[i] - mid[i], 5.0f, 0.2f);
    h.Step(kSecond + 2);
    EXPECT_FALSE(gm.gameLost);
    const auto after = h.Distances(0);
    EXPECT_NEAR(before.back() - after.back(), 10.0f, 0.4f);

    // The next loss of the attempt costs twice as much.
    PlayUntilLost(h);
    ASSERT_NE(LastChanceManager::instance, nullptr);
    EXPECT_EQ(LastChanceManager::instance->lastChanceCount, 2);
    EXPECT_EQ(LastChanceManager::instance->price, 200);
    // The streamed text is evaluated only when the expectation fails, so failures()[0] is not read
    // while the list is empty.
    EXPECT_TRUE(h.failures().empty()) << h.failures()[0];
}

TEST(Continue, AnInsertingShotSettlesAgainstTheBallItTurnsAround) {
    BoardHarness h(StraightLevel(12.0f, 40));
    GameManager& gm = h.gm();
    // Exactly the price of a first continue, so this also covers a balance that is just enough.
    SaveManager::playerData->coins = 100;
    PlayUntilLost(h);
    std::vector<Ball*>& chain = gm.ballsOnPath[0];
    ASSERT_GE(chain.size(), 4u);
    // Turns a settled chain ball into a shot caught half way through its insertion: it has touched
    // the ball behind it but sits only 0.1 units ahead of it.
    Ball* shot = chain[2];
    gm.RemoveColorCount(shot);
    shot->isShot = true;
    shot->hasTouchedPreviousBall = true;
    shot->distanceTravelled = chain[1]->distanceTravelled + 0.1f;
    ASSERT_TRUE(LastChanceManager::instance->BuyAndContinue());
    EXPECT_FALSE(shot->isShot);
    // The purchase finishes the insertion at once, with no frame stepped: the gap to the neighbour
    // goes from 0.1 to the full 0.5 units.
    EXPECT_FLOAT_EQ(shot->distanceTravelled, chain[1]->distanceTravelled + 0.5f);
}

TEST(Continue, TooFewCoinsAskForTheShopAndDecliningOpensTheLosePopup) {
    BoardHarness h(StraightLevel(12.0f, 40));
    // One coin below the first price of 100, the closest balance that must still be refused.
    SaveManager::playerData->coins = 99;
    SaveManager::playerData->lives = 5;
    PlayUntilLost(h);
    LastChanceManager* offer = LastChanceManager::instance;
    struct Shop : BoardServices {
        int opened = 0;
        void OpenCoinShop() override { ++opened; }
    } shop;
    // The shop is a local declared after the harness, so it is destroyed first. The pointer is
    // taken out again right after the call to keep the harness from holding a dead object.
    h.services().rest = &shop;
    EXPECT_FALSE(offer->BuyAndContinue());
    h.services().rest = nullptr;
    const int shopOpened = shop.opened;
    EXPECT_EQ(shopOpened, 1);
    // A refused purchase leaves everything as it was: the 99 coins stay and the board is still
    // lost, so the player can still decline.
    EXPECT_EQ(SaveManager::playerData->coins, 99);
    EXPECT_TRUE(h.gm().gameLost);

    // No local event runs: the first decline goes straight to the lose popup, which takes a
    // life.
    offer->SkipContinue();
    ASSERT_NE(LoseManager::instance, nullptr);
    EXPECT_EQ(SaveManager::playerData->lives, 4);
    EXPECT_EQ(LoseManager::instance->levelText, "Level 5");
}

TEST(Continue, ARunningEventShowsItsRowsBeforeTheLosePopup) {
    BoardHarness h(StraightLevel(12.0f, 40));
    PlayUntilLost(h);
    // Set after the loss, so that nothing in the play before it can change the number the row has
    // to show.
    h.gm()._GameData.bombTriggered = 2;
    struct Events : BoardServices {
        bool IsEventRunning(std::string_view t) override { return t == "Bomb" || t == "FirstTry"; }
    } events;
    h.services().rest = &events;
    LastChanceManager* offer = LastChanceManager::instance;
    // While events are running, declining takes two calls. The first fills the rows and sets
    // closedOnce without opening the lose popup; the second, further down, opens it.
    offer->SkipContinue();
    h.services().rest = nullptr;
    ASSERT_EQ(offer->rowsShown.size(), 2u);
    EXPECT_EQ(offer->rowsShown[0].eventType, "Bomb");
    EXPECT_EQ(offer->rowsShown[0].count, 2);
    EXPECT_EQ(offer->rowsShown[1].eventType, "FirstTry");
    EXPECT_TRUE(offer->closedOnce);
    EXPECT_EQ(LoseManager::instance, nullptr);
    offer->SkipContinue();
    EXPECT_NE(LoseManager::instance, nullptr);
}

TEST(Victory, FinalPointLabelsGrowByTenOnePerStepOfTrackLeft) {
    BoardHarness h(StraightLevel(20.0f, 30));
    GameManager& gm = h.gm();
    h.Step(30);
    ClearBoard(h);
    const int scoreBefore = gm.scoreManager->score;
    const int levelBefore = SaveManager::playerData->level;
    // The first argument is the distance along the track from which the trail starts: 20 - 5
    // leaves 15 units for the labels.
    gm.Win(5.0f, 0);
    ASSERT_TRUE(h.StepUntil([&] { return gm.hasGatheredFinalPoints; }, 600));
    // 15 units of track left: a label every 1.5 units up to the exit.
    const std::vector<int>& labels = gm.finalPointsShown;
    // 15 / 1.5 gives 10 labels, and 9 are accepted because the last one falls right at the exit.
    // With 10 labels the values run from 100 to 190 and add up to 1450 points.
    ASSERT_GE(labels.size(), 9u);
    ASSERT_LE(labels.size(), 10u);
    int sum = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i], 100 + 10 * static_cast<int>(i));
        sum += labels[i];
    }
    EXPECT_EQ(gm.scoreManager->score, scoreBefore + sum);

    ASSERT_TRUE(h.StepUntil([&] { return WinManager::instance != nullptr; }, 600));
    EXPECT_EQ(SaveManager::playerData->level, levelBefore + 1);
    EXPECT_EQ(SaveManager::playerData->tries, 0);
    EXPECT_FALSE(SaveManager::playerData->leftDuringLastLevel);
    EXPECT_EQ(SaveManager::playerData->starChests, gm.scoreManager->StarsWon());
    // The popup names the level just won, although the saved level has already moved on to the
    // next one by the time it opens.
    EXPECT_EQ(WinManager::instance->levelText, "Level " + std::to_string(levelBefore));
    // The bars slid away.
    EXPECT_LT(gm.bottomUIRect->anchoredPosition.y, 0.0f);
    EXPECT_GT(gm.topUIRect->anchoredPosition.y, 0.0f);
}

TEST(Victory, TheLastBallAtTheExitGivesNoFinalPointsButTheSequenceGoesOn) {
    BoardHarness h(StraightLevel(20.0f, 30));
    GameManager& gm = h.gm();
    h.Step(30);
    ClearBoard(h);
    const int scoreBefore = gm.scoreManager->score;
    // Starting from the full track length leaves no distance for labels, so the trail is empty and
    // the score unchanged. The dance and the win popup must still follow.
    gm.Win(gm._Paths[0].Length(), 0);
    ASSERT_TRUE(h.StepUntil([&] { return WinManager::instance != nullptr; }, 600));
    EXPECT_TRUE(gm.finalPointsShown.empty());
    EXPECT_EQ(gm.scoreManager->score, scoreBefore);
    EXPECT_TRUE(gm.victoryDanceDone);
}

TEST(Victory, TheRidingAnimalRollsInCheersAndIsBackToSizeIdlingUnderTheWinPopup) {
    // One animal that rolls on the spot while it slides in, one with a rolling run.
    for (const int animal : {0, 12}) {
        SCOPED_TRACE(Shooter::AnimalName(animal));
        // Declared before the harness, which keeps a pointer to it through the options, so it is
        // destroyed after the harness.
        RiderServices services(animal);
        HarnessOptions options;
        options.services = &services;
        BoardHarness h(StraightLevel(20.0f, 30), options);
        GameManager& gm = h.gm();
        Shooter& s = h.shooter();
        h.Step(30);
        ClearBoard(h);
        gm.Win(gm._Paths[0].Length(), 0);
        const float ride = s.animalRideScale;
        float biggest = 0.0f;
        bool rolled = false, cheered = false;
        ASSERT_TRUE(h.StepUntil(
            [&] {
                // The stop condition doubles as a probe that runs as the frames go by. The peak
                // size, the roll and the cheer are passing states that would be gone if they were
                // looked at only once the popup is open.
                biggest = std::max(biggest, s.animalTrans->lossyScale().x);
                rolled = rolled || s.animator->CurrentState() == Shooter::RollFor(animal).clip;
                cheered = cheered ||
                          s.animator->CurrentState() == Shooter::AnimalName(animal) + " Success";
                return WinManager::instance != nullptr;
            },
            900));
        EXPECT_TRUE(rolled);
        EXPECT_TRUE(cheered);
        // The animal grows to three times its riding scale at the peak. The last checks, one
        // second after the popup opens, expect it back at the riding scale.
        EXPECT_NEAR(biggest, 3.0f * ride, 1e-3f);
        // Off the shooter, in the middle of the view, upright.
        EXPECT_FALSE(s.animalTrans->IsChildOf(s.trans));
        EXPECT_NEAR(s.animalTrans->position().x, gm.mainCamera->position().x, 1e-3f);
        h.Step(kSecond);
        EXPECT_NEAR(s.animalTrans->lossyScale().x, ride, 1e-5f);
        EXPECT_EQ(s.animator->CurrentState(), Shooter::AnimalName(animal) + " Idle");
        EXPECT_TRUE(gm.victoryDanceDone);
    }
}

TEST(Victory, WinPopupLandsStarsOneByOneAndCountsTheScore) {
    BoardHarness h(StraightLevel(20.0f, 30));
    WinManager* w = WinManager::Create();
    w->Initialize(5, 1234, 2, &h.gm());
    // Calls add up: 14 frames, then 54 in all (0.9 s), then 114 (1.9 s). The middle check sits
    // after the second star but before the count-up ends, so the text must differ from the final
    // score there.
    h.Step(14);  // 0.23 s: no star yet, no score
    EXPECT_EQ(w->starsLanded, 0);
    EXPECT_FALSE(w->scoreShown);
    h.Step(40);  // 0.9 s: both stars landed, the count-up under way
    EXPECT_EQ(w->starsLanded, 2);
    EXPECT_TRUE(w->scoreShown);
    EXPECT_NE(w->scoreText, "Score: 1234");
    h.Step(60);
    EXPECT_EQ(w->scoreText, "Score: 1234");
    EXPECT_EQ(w->starsLanded, 2);
}

TEST(Victory, TheScoreCountUpStartsAtOneStepAndClimbsToTheScoreInOneSecond) {
    BoardHarness h(StraightLevel(20.0f, 30));
    WinManager* w = WinManager::Create();
    w->Initialize(5, 1234, 2, &h.gm());
    ASSERT_TRUE(h.StepUntil([&] { return w->scoreShown; }, 120));
    // One frame of 1/60 s in: 1234 / 60 = 20.6.
    EXPECT_EQ(w->scoreText, "Score: 21") << "the first frame shows the score after one step";
    // Reads the number back out of the label by skipping the prefix; std::stoi throws if the text
    // after it is not a number.
    const auto shown = [&] {
        return std::stoi(w->scoreText.substr(std::string("Score: ").size()));
    };
    int last = shown();
    // Starts at one because the frame that showed the score has already taken the first step of
    // the count-up.
    int frames = 1;
    // The cap of 120 frames ends the loop if the score never gets there; the check for 1234 after
    // it then reports the failure.
    while (last < 1234 && frames < 120) {
        h.Step();
        ++frames;
        const int now = shown();
        EXPECT_GE(now, last);
        EXPECT_LE(now, 1234);
        last = now;
    }
    EXPECT_EQ(last, 1234);
    // 60 frames make the second, and one more is allowed for rounding when the frame times are
    // added up.
    EXPECT_LE(frames, 61) << "the count-up lasts one second";
}

struct SceneCase {
    int playerLevel;  // after the win
    const char* remote;
    const char* scene;
};

TEST(Victory, FirstLevelsChainIntoTheNextBoardUntilTheRemoteLimit) {
    // An empty remote value and one that is not a number give the same default: level 2 goes on to
    // the board, level 3 to the menu. With "1" level 2 already goes to the menu, and with "5"
    // level 4 still gets a board.
    const SceneCase cases[] = {
        {2, "", "Board"},  {3, "", "Menu"},     {2, "1", "Menu"},
        {4, "5", "Board"}, {2, "abc", "Board"}, {3, "abc", "Menu"},
    };
    for (const SceneCase& c : cases) {
        HarnessOptions o;
        o.remote = {{"first_level_to_menu", c.remote}};
        // The remote value is handed over when the harness is built, so each case needs a harness
        // of its own.
        BoardHarness h(StraightLevel(), o);
        EXPECT_STREQ(WinManager::NextScene(c.playerLevel), c.scene)
            << "level " << c.playerLevel << ", remote '" << c.remote << "'";
    }
    // Winning level 1 for real leads on to level 2's board.
    HarnessOptions o;
    o.playerLevel = 1;
    BoardHarness h(StraightLevel(20.0f, 30), o);
    ClearBoard(h);
    h.gm().Win(19.0f, 0);
    ASSERT_TRUE(h.StepUntil([&] { return WinManager::instance != nullptr; }, 900));
    EXPECT_EQ(SaveManager::playerData->level, 2);
    // Outside a frame the scene loads at once (the harness has no "Menu" to load).
    const int loads = engine::SceneManager::loadCount();
    WinManager::instance->Continue();
    EXPECT_EQ(engine::SceneManager::loadCount(), loads + 1);
    // The board is looked up again through the instance, as the scene load has put a new one in
    // place. Its level string is padded to four digits, so level 2 reads "0002".
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(GameManager::instance->levelStr, "0002");
}

TEST(LosePopup, BoostersFollowTheSelectionRulesAndRetryUsesThem) {
    HarnessOptions o;
    o.playerLevel = 8;
    BoardHarness h(StraightLevel(), o);
    SaveManager::playerData->booster1 = 2;
    SaveManager::playerData->booster2 = 0;
    // Opening the lose popup takes a life, so three leave two and the retry is not held up by the
    // life popup.
    SaveManager::playerData->lives = 3;
    LoseManager* lose = LoseManager::Create();
    lose->Initialize(false);
    EXPECT_EQ(lose->boosterCountTexts[0], "2");
    EXPECT_EQ(lose->boosterCountTexts[1], "+");
    lose->ToggleBooster(1);  // none of it: the purchase popup instead
    EXPECT_EQ(lose->boosterPurchaseRequests, 1);
    EXPECT_FALSE(lose->selectedBooster[1]);
    SaveManager::playerData->booster2 = 1;  // bought
    // The stock was changed directly in the save data, so the popup has to be told to read it
    // again before its text turns from "+" to "1".
    lose->SetBoosters();
    EXPECT_EQ(lose->boosterCountTexts[1], "1");
    lose->ToggleBooster(0);
    lose->ToggleBooster(1);
    EXPECT_TRUE(lose->selectedBooster[0] && lose->selectedBooster[1]);
    // Boosters are spent on retry, not on selection: one of each goes, from 2 to 1 and from 1 to
    // 0. The choice is passed on in StaticData.
    EXPECT_TRUE(lose->RetryBtn());
    EXPECT_EQ(SaveManager::playerData->booster1, 1);
    EXPECT_EQ(SaveManager::playerData->booster2, 0);
    EXPECT_TRUE(StaticData::usingBooster1 && StaticData::usingBooster2);
}

TEST(LosePopup, TheMetaGameIsAskedThroughTheBoardsServices) {
    struct Meta : BoardServices {
        std::vector<std::string> asked;
        void OpenBoosterPurchase(int booster) override {
            asked.push_back("booster" + std::to_string(booster));
        }
        void UpdateEventsLose() override { asked.push_back("eventsLose"); }
        void CurrencyEvent(const char* currency, int amount, const char*, const char*) override {
            asked.push_back(std::string(currency) + std::to_string(amount));
        }
    } meta;
    HarnessOptions o;
    o.playerLevel = 8;
    o.services = &meta;
    BoardHarness h(StraightLevel(), o);
    SaveManager::playerData->booster2 = 0;
    SaveManager::playerData->bonus1 = 1;
    h.gm()._BonusManager->UseTripleFireBonus();
    ASSERT_EQ(meta.asked.size(), 1u) << "spending a bonus from stock is a currency event";
    EXPECT_NE(meta.asked[0].find("-1"), std::string::npos) << "one item spent: " << meta.asked[0];
    // Drops the currency event, so the final comparison holds only what the lose popup asked for.
    meta.asked.clear();
    LoseManager* lose = LoseManager::Create();
    lose->Initialize(false);
    lose->ToggleBooster(1);
    // The order counts: the events are told of the loss when the popup is initialised, before the
    // purchase is requested. The button index is zero-based and the requested booster number
    // one-based, so index 1 asks for booster 2.
    EXPECT_EQ(meta.asked, (std::vector<std::string>{"eventsLose", "booster2"}));
}

TEST(LosePopup, BoostersAreLockedOnEarlyLevelsAndRetryWithoutLivesOpensTheLifePopup) {
    BoardHarness h(StraightLevel());  // level 5, below the booster level 7
    SaveManager::playerData->booster1 = 3;
    SaveManager::playerData->lives = 1;
    // Starts the refill interval now, so that no life has come back by the time the retry looks
    // for one.
    SaveManager::playerData->lifeTimestamp = SaveManager::GetTimestamp();
    LoseManager* lose = LoseManager::Create();
    lose->Initialize(false);
    EXPECT_TRUE(lose->boostersLocked);
    lose->ToggleBooster(0);
    EXPECT_FALSE(lose->selectedBooster[0]);
    EXPECT_EQ(SaveManager::playerData->lives, 0);
    EXPECT_FALSE(lose->RetryBtn());
    EXPECT_NE(LifePopup::instance, nullptr);
    EXPECT_NE(LoseManager::instance, nullptr) << "the lose popup stays open";
}

TEST(Pause, ResumeWaitsForThePopInAndQuitEndsTheLevelThroughTheLosePopup) {
    BoardHarness h(StraightLevel());
    GameManager& gm = h.gm();
    SaveManager::playerData->lives = 5;
    gm.PauseGame();
    PauseManager* pause = PauseManager::instance;
    ASSERT_NE(pause, nullptr);
    pause->Continue();
    EXPECT_TRUE(gm.gamePaused) << "resume during the pop-in does nothing";
    // 21 frames are 0.35 s, enough for the pop-in to finish and the popup to accept a resume.
    h.Step(21);
    pause->Continue();
    EXPECT_FALSE(gm.gamePaused);

    gm.PauseGame();
    h.Step(21);
    // The popup is fetched through the instance again, because the pointer kept above belongs to
    // the first pause, which has been closed.
    PauseManager::instance->Quit();
    ConfirmQuit* confirm = PauseManager::instance->confirmQuit;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->description, "You will lose a life!");
    EXPECT_TRUE(confirm->rowsShown.empty());
    confirm->Quit();
    EXPECT_TRUE(gm.gameLost);
    ASSERT_NE(LoseManager::instance, nullptr);
    EXPECT_EQ(SaveManager::playerData->lives, 4);
}

TEST(Timer, TheClockReads104AtStartAndStandsStillWhilePaused) {
    LevelData level = StraightLevel(40.0f, 30);
    level.gameModeId = 2;
    level.secondsTimer = 65;
    HarnessOptions o;
    o.skipIntro = false;
    BoardHarness h(level, o);
    GameManager& gm = h.gm();
    h.Step();  // the level starts
    // The clock is rounded down: after the first frame just under 65 seconds are left, which reads
    // 1:04. Another 61 frames leave about 63.97 seconds, which reads 1:03.
    EXPECT_EQ(gm.timeText, "1:04");
    h.Step(kSecond + 1);
    EXPECT_EQ(gm.timeText, "1:03");
    gm.PauseGame();
    h.Step(3 * kSecond);
    EXPECT_EQ(gm.timeText, "1:03");
}

TEST(Timer, TheClockRunningOutWinsOnce) {
    // 400 balls on 60 units of track keep the level from ending in another way during the three
    // seconds on the clock.
    LevelData level = StraightLevel(60.0f, 400);
    level.gameModeId = 2;
    level.secondsTimer = 3;
    BoardHarness h(level);
    GameManager& gm = h.gm();
    ASSERT_TRUE(h.StepUntil([&] { return gm.gameWon; }, 10 * kSecond));
    // The remaining time is compared exactly, so it must stop at zero and not keep the small
    // negative rest of the last frame.
    EXPECT_EQ(gm.secondsLeft, 0.0f);
    ASSERT_TRUE(h.StepUntil([&] { return WinManager::instance != nullptr; }, 10 * kSecond));
    EXPECT_TRUE(gm.finalPointsShown.empty());
}

TEST(Tutorial, TheShooterTutorialSwapsOnceAndOnlyWhenTheHandIsShown) {
    HarnessOptions o;
    o.playerLevel = 2;
    BoardHarness h(StraightLevel(), o);
    Tutorial* t = Tutorial::instance;
    ASSERT_NE(t, nullptr);
    t->ClickOnShooter();
    EXPECT_EQ(t->swaps, 0) << "before the hand is shown";
    ASSERT_TRUE(h.StepUntil([&] { return t->canPlay; }, 4 * kSecond));
    const int primary = h.gm()._Shooter->primaryBall->color;
    // Two clicks in a row: if the second one swapped as well, the first colour would be back and
    // the colour check below would fail.
    t->ClickOnShooter();
    t->ClickOnShooter();
    EXPECT_EQ(t->swaps, 1);
    EXPECT_NE(h.gm()._Shooter->primaryBall->color, primary);
    EXPECT_TRUE(h.gm().isShooterTuto);
    ASSERT_TRUE(h.StepUntil([&] { return !h.gm().isShooterTuto; }, 3 * kSecond));
}

TEST(Lives, ALevelLostOnTheBoardRefillsAcrossARestart) {
    engine::ManualClock clock{1.8e9};
    engine::Clock::Install(&clock);
    {
        BoardHarness h(StraightLevel(12.0f, 40));
        SaveManager::playerData->lives = SaveManager::MaxLives();
        // Writes the full lives to the store, as whatever lives only in memory is dropped when the
        // player data is reset below.
        SaveManager::SavePlayerData();
        PlayUntilLost(h);
        LastChanceManager::instance->SkipContinue();
        EXPECT_EQ(SaveManager::playerData->lives, SaveManager::MaxLives() - 1);
        // The process ends; a new one starts a refill interval later on the same store.
        engine::Engine::Reset();
        SaveManager::playerData.reset();
        // One second past a single interval is due exactly one life, which brings the count from
        // one below the maximum back to the maximum.
        clock.Advance(SaveManager::SecondsPerLife() + 1);
        SaveManager::LoadPlayerData();
        SaveManager::ApplyLifeRefill();
        EXPECT_EQ(SaveManager::playerData->lives, SaveManager::MaxLives());
    }
    engine::Clock::Install(nullptr);
}

}  // namespace
}  // namespace pellix::testing_board

namespace pellix::testing_board {
namespace {

// Keeps the design events in the order they arrive. Has compares values exactly, which works
// because the expected ones are whole numbers or come from the same conversion to float; Count
// looks at the name alone.
struct DesignLog : BoardServices {
    std::vector<std::pair<std::string, float>> events;
    void DesignEvent(const std::string& n, float v) override { events.emplace_back(n, v); }
    bool Has(const std::string& name, float value) const {
        for (const auto& [n, v] : events)
            if (n == name && v == value) return true;
        return false;
    }
    int Count(const std::string& name) const {
        int c = 0;
        for (const auto& e : events)
            c += e.first == name ? 1 : 0;
        return c;
    }
};

TEST(Analytics, SceneStartWinAndLossEventsFollowTheTable) {
    DesignLog log;
    {
        HarnessOptions o;
        o.services = &log;
        o.playerLevel = 1;
        o.usingBooster1 = true;
        BoardHarness h(StraightLevel(20.0f, 30), o);
        // No frame has been stepped yet, so the start events must be sent while the board scene is
        // being set up.
        EXPECT_TRUE(log.Has("Onboarding:v1:1:1_01_level1", 1));
        EXPECT_TRUE(log.Has("level_start:00:0001", 1));
        EXPECT_TRUE(log.Has("level_start_unique:00:0001", 1));
        EXPECT_TRUE(log.Has("level_booster_selected:00:0001:booster1", 1));
        // The stored level is what tells a retry from a first start: after the reload below,
        // level_start is sent again but level_start_unique is not.
        EXPECT_EQ(engine::Preferences::Get().GetInt("galevel"), 1);
        // A retry of the same level on the same store is not a unique start.
        log.events.clear();
        engine::SceneManager::LoadScene("Board");
        EXPECT_TRUE(log.Has("level_start:00:0001", 1));
        EXPECT_EQ(log.Count("level_start_unique:00:0001"), 0);

        // Taken only after the reload, so that it refers to the new board and not to the one the
        // scene load replaced.
        GameManager& gm = h.gm();
        // Six real launches, away from the chain: one count and one onboarding step per shot,
        // none after the fifth.
        for (int k = 0; k < 6; ++k) {
            // The next ball has to be loaded before each launch, or there would be nothing to
            // shoot; 120 frames allow two seconds for it.
            ASSERT_TRUE(h.StepUntil([&] { return h.shooter().primaryBall != nullptr; }, 120));
            h.shooter().Shoot(engine::Vector3(-10, 0, -10));
            h.Step(2);
        }
        EXPECT_EQ(gm.totalShot, 6);
        EXPECT_TRUE(log.Has("Onboarding:v1:0001:0001_03_shoot1", 1));
        for (int k = 2; k <= 5; ++k) {
            EXPECT_EQ(log.Count("Onboarding:v1:0001:0001_99_shoot" + std::to_string(k)), 1) << k;
        }
        EXPECT_EQ(log.Count("Onboarding:v1:0001:0001_99_shoot6"), 0);
        // The entries stand for fire, colour and bomb in that order. The colour bonus is left at
        // zero to show that an unused bonus sends no event at all.
        gm.bonusUsed = {2, 0, 1};
        gm.hasUnLost = true;
        ClearBoard(h);
        gm.Win(19.0f, 0);
        EXPECT_TRUE(log.Has("level_complete:00:0001", 1));
        EXPECT_TRUE(log.Has("level_complete_bubbles_shot:00:0001", 6));
        EXPECT_TRUE(log.Has("level_bonus_used:00:0001:bonusfire", 2));
        EXPECT_TRUE(log.Has("level_bonus_used:00:0001:bonusbomb", 1));
        EXPECT_EQ(log.Count("level_bonus_used:00:0001:bonuscolor"), 0);
        EXPECT_TRUE(log.Has("level_continue:00:0001:win", 1));
        ASSERT_TRUE(h.StepUntil([&] { return WinManager::instance != nullptr; }, 900));
        EXPECT_EQ(log.Count("level_score:00:0001"), 1);
        EXPECT_TRUE(log.Has("Onboarding:v1:0001:0001_09_victory", 1));
    }
    log.events.clear();
    {
        HarnessOptions o;
        o.services = &log;
        o.playerLevel = 123;
        // Level 123 shows how the names are built: it appears as 01:0123, where level 1 appeared
        // as 00:0001.
        BoardHarness h(StraightLevel(12.0f, 40), o);
        PlayUntilLost(h);
        LastChanceManager::instance->SkipContinue();
        EXPECT_TRUE(log.Has("level_lost:01:0123", 1));
        EXPECT_TRUE(
            log.Has("level_lost_bubbles_remaining:01:0123", static_cast<float>(h.gm()._ballsLeft)));
        // No continue was bought in this attempt, so the loss must not be logged as one that came
        // after a continue.
        EXPECT_EQ(log.Count("level_continue:01:0123:lose"), 0);
    }
}

}  // namespace
}  // namespace pellix::testing_board

namespace pellix::testing_board {
namespace {

// Butterflies that lead their chain from the start are never released (nothing in front of
// them is ever destroyed) and roll out at the exit.
TEST(Butterfly, TheLevelIsLostOnceNoButterflyIsLeftToRelease) {
    struct Case {
        std::vector<int> indexes;
        int balls;
        int escapesBeforeLoss;  // 0: the first escape leaves one to come, no loss
        const char* why;
    };
    const Case cases[] = {
        {{1}, 10, 1, "the only butterfly escaped"},
        {{1, 2}, 2, 2, "the second one is still on the track after the first escape"},
        {{1, 30}, 40, 0, "one more is still to enter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LevelData level = StraightLevel(12.0f, c.balls);
        level.gameModeId = 1;
        level.butterflyIndexes = c.indexes;
        BoardHarness h(level);
        GameManager& gm = h.gm();
        ASSERT_EQ(gm.gameMode, GameMode::Butterfly);
        // Entered so far minus still on the track: the ones that rolled out.
        const auto escaped = [&] {
            int n = 0;
            for (const int i : c.indexes)
                n += i <= gm._GameData.ballInitiated ? 1 : 0;
            for (const Ball* b : gm.ballsOnPath[0])
                n -= b->type == BallType::Butterfly ? 1 : 0;
            return n;
        };
        // The case marked 0 still has to see one escape, or its check that the level goes on would
        // pass before anything had happened.
        const int escapes = std::max(c.escapesBeforeLoss, 1);
        for (int e = 1; e <= escapes; ++e) {
            ASSERT_FALSE(gm.gameLost) << "before escape " << e;
            ASSERT_TRUE(h.StepUntil([&] { return escaped() == e; }, 120 * kSecond));
        }
        EXPECT_EQ(gm.butterflyDone, 0);
        EXPECT_FALSE(gm.gameWon);
        if (c.escapesBeforeLoss == 0) {
            EXPECT_FALSE(gm.gameLost);
            EXPECT_EQ(LoseManager::instance, nullptr);
            continue;
        }
        EXPECT_TRUE(gm.gameLost);
        // The loss is counted even though no continue is offered. The count therefore also shows,
        // after ten more seconds, that the level was not lost a second time.
        EXPECT_EQ(gm.lastChanceCount, 1);
        EXPECT_EQ(LastChanceManager::instance, nullptr) << "a continue cannot bring it back";
        EXPECT_NE(LoseManager::instance, nullptr);
        // Frozen as lost: the rest of the chain never reaches the exit to lose a second time.
        h.Step(10 * kSecond);
        EXPECT_EQ(gm.lastChanceCount, 1);
        EXPECT_FALSE(gm.gameWon);
    }
}

TEST(Butterfly, TheWinClearsTheRestOneBallATenthAndCelebratesOnceEveryButterflyIsHome) {
    LevelData level = StraightLevel(40.0f, 60);
    level.gameModeId = 1;
    level.butterflyIndexes = {50};
    BoardHarness h(level);
    GameManager& gm = h.gm();
    h.Step(kSecond);
    const int before = gm.ballsOnPathCount[0];
    // Five balls are about to be removed, so at least eight make sure that the chain does not run
    // empty within the measured half second.
    ASSERT_GE(before, 8);
    const int score = gm.scoreManager->score;
    gm.WinButterfly();
    EXPECT_TRUE(gm.gameWon);
    // One ball goes every 0.1 s and 31 frames are about 0.517 s, so the fifth is gone and the
    // sixth is not due until 0.6 s.
    h.Step(31);  // a little over 0.5 s: five balls gone
    EXPECT_EQ(gm.ballsOnPathCount[0], before - 5);
    EXPECT_EQ(gm.scoreManager->score, score) << "the clearing scores nothing";
    EXPECT_EQ(WinManager::instance, nullptr);
    // Stands in for the butterflies' arrival: the celebration is held back until the number
    // reached equals the target.
    gm.butterflyReached = gm.butterflyTarget;
    ASSERT_TRUE(h.StepUntil([&] { return WinManager::instance != nullptr; }, 10 * kSecond));
    EXPECT_TRUE(gm.finalPointsShown.empty());
}

}  // namespace
}  // namespace pellix::testing_board

namespace pellix::testing_board {
namespace {

TEST(Prompts, TheTwoPlatformHandWaitsForAMoveTheFirstTimeAndLastsAtMost2500MsLater) {
    {
        BoardHarness h(TwoTrackLevel());
        GameManager& gm = h.gm();
        h.Step(2 * kSecond + 5);
        ASSERT_NE(gm.tutorialHand, nullptr);
        // Four seconds are longer than the 2.5 s limit of later showings, so a hand that is still
        // there is really waiting for the move.
        h.Step(4 * kSecond);
        EXPECT_NE(gm.tutorialHand, nullptr) << "the first time it waits for the platform change";
        gm._Shooter->currentPlaform = 1;
        h.Step(2);
        EXPECT_EQ(gm.tutorialHand, nullptr);
        EXPECT_EQ(engine::Preferences::Get().GetInt("tuto2shooters"), 1);
    }
    {
        BoardHarness h(TwoTrackLevel());
        // Marks the hint as already seen. It has to be stored before the hand comes up at about
        // two seconds, as it decides whether the hand waits or times out.
        engine::Preferences::Get().SetInt("tuto2shooters", 1);
        GameManager& gm = h.gm();
        h.Step(2 * kSecond + 5);
        ASSERT_NE(gm.tutorialHand, nullptr);
        // 60 * 5 / 2 is 150 frames, or 2.5 s; the two extra frames put the check just after the
        // limit.
        h.Step(kSecond * 5 / 2 + 2);
        EXPECT_EQ(gm.tutorialHand, nullptr);
    }
}

TEST(Prompts, TheFirstLevelHandPointsAtAPairOfTheShootersColour) {
    HarnessOptions o;
    o.playerLevel = 1;
    BoardHarness h(StraightLevel(40.0f, 60), o);
    GameManager& gm = h.gm();
    ASSERT_TRUE(h.StepUntil([&] { return gm.tutorialHand != nullptr; }, 20 * kSecond));
    // No frame runs between the hand appearing and this call, so it searches the same chain. The
    // result is the index of the first ball of the pair, which is why target + 1 is read as well.
    const int target = gm.FindFirstHandTarget();
    ASSERT_GE(target, 1);
    const auto& chain = gm.ballsOnPath[0];
    EXPECT_EQ(chain[target]->color, gm._Shooter->primaryBall->color);
    EXPECT_EQ(chain[target + 1]->color, gm._Shooter->primaryBall->color);
}

}  // namespace
}  // namespace pellix::testing_board
