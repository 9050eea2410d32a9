// The home scene driven headless: the popup queue's timing, the set-up branches, the back key,
// the widgets' countdowns and the first-launch scene's variant decision.
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "life/LifePopup.h"
#include "menu/HomeFixture.h"
#include "menu/NavigationBar.h"
#include "menu/QuitPopup.h"
#include "menu/RatePopup.h"
#include "menu/SettingsPopup.h"
#include "menu/WidgetManager.h"
#include "services/gdpr/ui/GDPRManager.h"

namespace pellix::testing_menu {
namespace {

using engine::GameObject;
using Type = MenuManager::PopupType;

// The home tests store a player record, fill the MenuManager::services hooks they need, load the
// scene with Home() and step frames, then read the live objects, the SaveManager record or the
// preference store. Records and hooks must be in place before Home(), because loading already
// picks the variant, places the chest and starts the star flight, while the popup queue first runs
// in the following Step. Key, tap and pause events carry an absolute frame number, so they are
// scheduled for frameCount() + 1 before the Step that plays them. The first-open tests load that
// scene directly and count the frames until the Board marker appears.
engine::Vector2 Centre(engine::RectTransform* r) {
    engine::Vector2 c[4];
    r->GetCanvasCorners(c);
    return (c[0] + c[2]) * 0.5f;
}

}  // namespace

// Two opposite corners average to the centre, which is then scaled from a canvas 1400 units high
// to pixels. On the fixture's 1170-pixel-high screen the scale is about 0.836, so a canvas y of
// 700 becomes pixel 585. A tap lands on the wrong spot if the home canvas stops being 1400 units
// high.
engine::Vector2 HomeTest::PixelOf(engine::RectTransform* rect) {
    const float scale = static_cast<float>(engine::Screen::height()) / 1400.0f;
    return Centre(rect) * scale;
}

// --- The popup queue ---

TEST_F(HomeTest, EntriesThatOpenNothingAreConsumedInTheFrameTheyAreShown) {
    Player(5);
    int offers = 0;
    MenuManager::services.storeStarted = [] { return true; };
    // Returning null tells the queue that no popup opened, so there is nothing to wait for and it
    // goes on to the next entry.
    MenuManager::services.showImpulsiveOffer = [&offers](MenuManager&) -> GameObject* {
        ++offers;
        return nullptr;
    };
    MenuManager& m = Home();
    Step();  // Start: rating (conditions fail) and the offer, both without a popup
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(m.popupQueues.empty());
    EXPECT_FALSE(m.PopupQueueRunning());

    // The store finishing later enqueues again: a new runner handles it at once.
    m.AddPopupToQueue(MenuManager::Popup(Type::ImpulsiveOffer));
    // No frame is stepped after the add, so the entry must have been handled inside
    // AddPopupToQueue itself.
    EXPECT_EQ(offers, 2);
    EXPECT_FALSE(m.PopupQueueRunning());
}

TEST_F(HomeTest, TheWheelAndItsRewardKeepTheQueueWaitingBeforeTheEvent) {
    Player(8);  // past the wheel's first level, never spun today
    std::vector<std::string> shown;
    GameObject* wheel = nullptr;
    MenuManager::services.showDailySpin = [&](MenuManager&) {
        shown.push_back("wheel");
        wheel = GameObject::Create("Wheel");
        return wheel;
    };
    // This hook only enqueues the event. Showing it is left to showLocalEvent, which the queue
    // calls when the entry's turn comes, and that is why the order in `shown` reflects the queue
    // and not the set-up.
    MenuManager::services.displayLocalEvents = [](MenuManager& m) {
        LocalEvent bomb;
        bomb.type = LocalEventType::Bomb;
        m.AddPopupToQueue(MenuManager::Popup(bomb));
    };
    MenuManager::services.showLocalEvent = [&](MenuManager&, const MenuPopup& p) -> GameObject* {
        shown.push_back("event " + std::string(LocalEventTypeName(p.localEvent.type)));
        return nullptr;
    };
    MenuManager& m = Home();
    Step();
    ASSERT_EQ(shown, std::vector<std::string>{"wheel"});
    Step(10);
    EXPECT_EQ(shown.size(), 1u);

    // The wheel hands over to its reward popup in the frame it closes.
    GameObject* reward = GameObject::Create("Reward");
    engine::Destroy(wheel);
    // The replacement is set before another frame runs, so the queue goes from one open popup to
    // the next without seeing a gap. With a gap it would take the wheel as finished and show the
    // event over the reward.
    m.SetCurrentPopup(reward);
    Step(10);
    EXPECT_EQ(shown.size(), 1u) << "the event waits for the reward popup";
    engine::Destroy(reward);
    // Nobody replaces the reward this time, so the queue finds its popup gone and shows the event.
    // The event hook returns null, which also lets the runner end.
    Step(2);
    EXPECT_EQ(shown, (std::vector<std::string>{"wheel", "event Bomb"}));
    EXPECT_FALSE(m.PopupQueueRunning());
}

TEST_F(HomeTest, APopupDestroyedUnderTheQueueIsNeverTouchedAgain) {
    Player(8);
    MenuManager::services.showDailySpin = [](MenuManager&) { return GameObject::Create("Wheel"); };
    int events = 0;
    MenuManager::services.displayLocalEvents = [](MenuManager& m) {
        LocalEvent firstTry;
        firstTry.type = LocalEventType::FirstTry;
        m.AddPopupToQueue(MenuManager::Popup(firstTry));
    };
    MenuManager::services.showLocalEvent = [&](MenuManager&, const MenuPopup&) -> GameObject* {
        ++events;
        return nullptr;
    };
    MenuManager& m = Home();
    Step();
    ASSERT_TRUE(m.CurrentPopupOpen());
    // The back key destroys the wheel; the queue reads it as closed and moves on.
    input.BackKey(engine::Time::frameCount() + 1);
    Step(3);
    EXPECT_FALSE(m.CurrentPopupOpen());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(QuitPopup::instance, nullptr) << "the back key closed a popup, it did not quit";
}

// --- Set-up ---

TEST_F(HomeTest, LevelOneGoesToFirstOpenWithoutStarWork) {
    // Five stars are unseen (5 against 0), which would normally start a flight. The count staying
    // at -1 and the last-seen value staying at 0 show that set-up turned away before the star
    // work.
    Player(1, 5, 0);
    MenuManager& m = Home();
    EXPECT_TRUE(m.sentToFirstOpen);
    EXPECT_EQ(m.starAnimationCount, -1);
    EXPECT_EQ(SaveManager::playerData->lastSeenStarChests, 0);
    // The flag is already set during loading, but the scene changes in the next frame.
    // MenuManager::instance is null after that, so `m` must not be used below this line.
    Step();
    EXPECT_EQ(MenuManager::instance, nullptr);
    EXPECT_TRUE(SceneHas("FirstOpen"));
}

// An absent key on a stored level 4 record counts as the animal variant, and 1 is written back so
// the next launch finds it. A stored 0 or 1 is followed and kept.
TEST_F(HomeTest, TheVariantComesFromHasMetaOrFromAnOldSave) {
    struct Case {
        const char* name;
        int hasMeta;  // -1: absent
        bool simple;
        int storedAfter;
    };
    for (const Case& c : {Case{"old save", -1, false, 1}, Case{"simple", 0, true, 0},
                          Case{"animals", 1, false, 1}}) {
        SCOPED_TRACE(c.name);
        store->DeleteKey(MenuManager::kHasMetaKey);
        if (c.hasMeta >= 0) store->SetInt(MenuManager::kHasMetaKey, c.hasMeta);
        // Starts from the opposite of the expected value, so a round passes only if loading the
        // home scene really sets the flag.
        StaticData::isSimpleVersion = !c.simple;
        Player(4);
        MenuManager& m = Home();
        EXPECT_EQ(StaticData::isSimpleVersion, c.simple);
        EXPECT_EQ(store->GetInt(MenuManager::kHasMetaKey), c.storedAfter);
        EXPECT_EQ(m.animalVariant(), !c.simple);
        EXPECT_EQ(m.ballContainer->gameObject()->activeSelf(), c.simple);
        EXPECT_EQ(m.animalPlaceholder->gameObject()->activeSelf(), !c.simple);
    }
}

TEST_F(HomeTest, StarsWonSinceTheLastVisitFlyInCountedUpFromTheLastSeen) {
    Player(6, 15, 10);
    std::vector<std::pair<int, int>> calls;
    MenuManager::services.animateStars = [&calls](MenuManager&, int32_t count, int32_t from) {
        calls.emplace_back(count, from);
    };
    MenuManager& m = Home();
    // Five stars are new (15 - 10), yet the flight has only three, starting from 10. The number of
    // flying stars is therefore not always the number won; a single new star does give a flight of
    // one, as the full chest test shows.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 10}}));
    // The last-seen count moves to 15 and is saved during loading, before the flight has played,
    // so leaving the screen early does not replay the same stars.
    EXPECT_EQ(SaveManager::playerData->lastSeenStarChests, 15);
    PlayerData stored;
    ASSERT_TRUE(stored.ReadJsonText(store->GetString(SaveManager::kPlayerDataKey)));
    EXPECT_EQ(stored.lastSeenStarChests, 15) << "saved";
    EXPECT_EQ(m.levelText, "Level 5") << "the level before the win until the stars land";
}

// With no animateStars hook the screen runs its own flight. The label starts at the last-seen 10
// of 20 and must end on the record's 15, although fewer stars than that difference may fly. 15 is
// below the chest size of 20, so no chest is placed.
TEST_F(HomeTest, TheHomeScreensOwnStarFlightEndsOnTheTrueCount) {
    Player(6, 15, 10);
    MenuManager& m = Home();
    EXPECT_EQ(m.starCountText, "10/20");
    Step(3 * kSecond);
    EXPECT_EQ(m.starCountText, "15/20");
    EXPECT_EQ(m.levelText, "Level 6");
    EXPECT_FALSE(m.openStarChest);
}

// 22 stars pass the chest size of 20, so the chest is there without a single frame stepped. The
// flight still covers the one new star, 22 - 21, even though the last-seen count was itself past a
// full chest.
TEST_F(HomeTest, AFullChestIsPlacedAtOnceAndTheStarsStillFly) {
    Player(6, 22, 21);
    MenuManager& m = Home();
    EXPECT_TRUE(m.openStarChest);
    EXPECT_EQ(m.starAnimationCount, 1);
    EXPECT_EQ(m.starAnimationFrom, 21);
}

// With a step of 10 the goal is strictly above the level: 9 gives 10, but 10 already gives 20. The
// chest appears once the level has earned more animals than currentAnimal holds: level 9 earns
// none, level 10 earns one and level 25 earns two, against 0 owned.
TEST_F(HomeTest, ThePetChestGoalIsTheNextMultipleOfTheUnlockStep) {
    struct Case {
        int level;
        const char* goal;
        bool chest;
    };
    for (const Case& c : {Case{9, "Reach level 10", false}, Case{10, "Reach level 20", true},
                          Case{25, "Reach level 30", true}}) {
        SCOPED_TRACE(c.level);
        store->SetInt(MenuManager::kHasMetaKey, 1);
        Player(c.level).currentAnimal = 0;
        MenuManager& m = Home();
        EXPECT_EQ(m.goalText, c.goal);
        EXPECT_EQ(static_cast<bool>(m.unlockPetChest), c.chest);
    }
}

// Level 25 with a step of 10 earns 25 / 10 = 2 animals, so an owned count of 3 is cut to 2. The
// chosen animal 3 is then out of reach and falls back to 0, not to the highest one left.
TEST_F(HomeTest, AnAnimalBeyondTheLevelIsTakenBack) {
    store->SetInt(MenuManager::kHasMetaKey, 1);
    PlayerData& p = Player(25);
    p.currentAnimal = 3;
    p.chosenAnimal = 3;
    Home();
    EXPECT_EQ(SaveManager::playerData->currentAnimal, 2);
    EXPECT_EQ(SaveManager::playerData->chosenAnimal, 0);
}

// --- Buttons, back key, popups ---

TEST_F(HomeTest, ThePlayButtonTappedStartsTheLevelWithoutAPreLevelPopup) {
    Player(5);
    MenuManager& m = Home();
    Step(2);
    const engine::Vector2 at = PixelOf(m.playBtn->GetComponent<engine::RectTransform>());
    input.Tap(engine::Time::frameCount() + 1, at);
    Step(4);
    EXPECT_TRUE(SceneHas("BoardMarker"));
}

TEST_F(HomeTest, ThePlayButtonOpensThePreLevelPopupWhichTheBackKeyClosesFirst) {
    Player(5);
    GameObject* pre = nullptr;
    MenuManager::services.showPreLevel = [&pre](MenuManager&) {
        pre = GameObject::Create("PreLevel");
        return pre;
    };
    MenuManager& m = Home();
    Step(2);
    m.PlayBtn();
    ASSERT_NE(pre, nullptr);
    // The weak reference turns false once the object is destroyed, so the checks after the back
    // key never read a dangling pointer.
    engine::WeakRef<GameObject> preRef(pre);
    m.OpenSettings();
    Step(kSecond);
    input.BackKey(engine::Time::frameCount() + 1);
    Step(1);
    ASSERT_NE(SettingsPopup::instance, nullptr);
    EXPECT_TRUE(SettingsPopup::instance->closing) << "the top popup closes first";
    EXPECT_TRUE(preRef);
    // The settings popup is still popping out and its instance is still set, but a closing popup
    // no longer takes the key. This press therefore reaches the pre-level popup beneath it.
    input.BackKey(engine::Time::frameCount() + 1);
    Step(1);
    EXPECT_FALSE(preRef) << "the pre-level popup closed next";
    EXPECT_EQ(QuitPopup::instance, nullptr);
    Step(kSecond);
    EXPECT_EQ(SettingsPopup::instance, nullptr);
    // Only the bare home screen quits.
    input.BackKey(engine::Time::frameCount() + 1);
    Step(1);
    ASSERT_NE(QuitPopup::instance, nullptr);
    input.BackKey(engine::Time::frameCount() + 1);
    Step(kSecond);
    EXPECT_EQ(QuitPopup::instance, nullptr) << "the back key cancels the quit popup";
    EXPECT_FALSE(engine::Engine::quitRequested());
}

TEST_F(HomeTest, QuittingSavesTheRecordAndEndsTheApp) {
    Player(5);
    MenuManager& m = Home();
    Step();
    // Only the live record changes here. Finding 777 in the store afterwards proves that the quit
    // itself wrote it.
    SaveManager::playerData->coins = 777;
    m.Quit();
    QuitPopup::instance->Quit();
    EXPECT_TRUE(engine::Engine::quitRequested());
    PlayerData stored;
    ASSERT_TRUE(stored.ReadJsonText(store->GetString(SaveManager::kPlayerDataKey)));
    EXPECT_EQ(stored.coins, 777);
}

TEST_F(HomeTest, WithoutLivesPlayOpensTheLifePopup) {
    // Player() has already stored five lives, and this changes the live record alone, so the
    // result depends on the scene working from that record.
    Player(5).lives = 0;
    SaveManager::playerData->lifeTimestamp = static_cast<int32_t>(clock.UtcNowSeconds());
    MenuManager& m = Home();
    Step();
    m.PlayBtn();
    EXPECT_NE(LifePopup::instance, nullptr);
    EXPECT_FALSE(SceneHas("BoardMarker"));
}

TEST_F(HomeTest, RatingIsAskedOncePerInstallationAfterItsLevelAndTime) {
    Player(21);
    // Sixteen minutes is past the fixture's limit of 15, and level 21 is past its limit of 20, so
    // both conditions hold.
    clock.SetRealtime(16 * 60);
    MenuManager& m = Home();
    Step();
    ASSERT_NE(RatePopup::instance, nullptr);
    // The key is written when the popup is shown, not when a rating is given, so dismissing it
    // also counts as asked.
    EXPECT_EQ(store->GetInt(MenuManager::kHasRatedKey), 1);
    EXPECT_TRUE(m.CurrentPopupOpen());
    RatePopup* r = RatePopup::instance;
    // The counter is static and may carry over from other tests, so only its change is compared.
    const int before = RatePopup::reviewsRequested;
    r->StarClick(5);
    r->StarClick(2);
    EXPECT_EQ(r->rating, 2);
    r->Rate();
    EXPECT_EQ(RatePopup::reviewsRequested, before) << "two stars ask for no review";
    Step(kSecond);
    EXPECT_EQ(RatePopup::instance, nullptr);

    m.AddPopupToQueue(MenuManager::Popup(Type::Rating));
    EXPECT_EQ(RatePopup::instance, nullptr) << "asked once";
}

TEST_F(HomeTest, MusicTogglesTwiceBackToItsFirstState) {
    Player(5);
    MenuManager& m = Home();
    Step();
    m.OpenSettings();
    SettingsPopup* s = SettingsPopup::instance;
    // The setting is the presence of the key, not its value, so the checks use HasKey.
    const bool had = store->HasKey("nomusic");
    s->ToggleMusic();
    EXPECT_NE(store->HasKey("nomusic"), had);
    s->ToggleMusic();
    EXPECT_EQ(store->HasKey("nomusic"), had);
}

TEST_F(HomeTest, ALanguageChosenInTheSettingsRelabelsTheHomeScreenAndIsStored) {
    Player(5);
    MenuManager& m = Home();
    Step();
    m.OpenSettings();
    // The labels must change without a reload or a frame step. Localization is shared by the whole
    // process, which is why the fixture's TearDown goes back to English.
    SettingsPopup::instance->SetLanguage("fr");
    EXPECT_EQ(store->GetString("language"), "fr");
    EXPECT_EQ(m.levelText, "Niveau 5");
    EXPECT_EQ(m.playBtn->GetComponentInChildren<engine::ShadowText>()->main->text, "Jouer");
    SettingsPopup::instance->CloseSettings();
    Step(kSecond);
    EXPECT_EQ(SettingsPopup::instance, nullptr);
}

// Button 1 is home, so clicking it first starts no slide. The click on 0 comes three frames into
// the slide to screen 2, and afterwards screen 0 must sit at x = 0 with screen 2 deactivated, not
// left half way.
TEST_F(HomeTest, EveryTabSlidesItsScreenInAndHomeOnHomeDoesNothing) {
    Player(8);
    MenuManager& m = Home();
    Step();
    NavigationBar& nav = *m.navigationBar;
    nav.ClickOnBtn(1);
    EXPECT_FALSE(nav.moving);
    nav.ClickOnBtn(2);
    Step(3);
    nav.ClickOnBtn(0);  // retargets mid-slide
    Step(kSecond);
    EXPECT_FALSE(nav.moving);
    EXPECT_EQ(nav.currentBtn, 0);
    EXPECT_NEAR(nav.screens[0]->anchoredPosition.x, 0, 0.01);
    EXPECT_TRUE(nav.screens[0]->gameObject()->activeSelf());
    EXPECT_FALSE(nav.screens[2]->gameObject()->activeSelf());
    EXPECT_FALSE(nav.shopBadge->gameObject()->activeSelf()) << "seen today";
    nav.CenterHome();
    Step(kSecond);
    EXPECT_NEAR(m.homeRect->anchoredPosition.x, 0, 0.01);
}

// --- Widgets ---

TEST_F(HomeTest, WidgetCountdownsFollowTheWallClockAcrossAPause) {
    Player(5);
    MenuManager& m = Home();
    Step();
    WidgetManager& w = *m.widgetManager;
    // 3661 seconds is one hour, one minute and one second. Stepping 31 frames, one more than a
    // second, gives the countdown room for exactly one tick.
    Widget* a = w.AddWidget(Widget::Type::LocalEvent, "Bomb", 3661, "Menu/Clock");
    EXPECT_EQ(a->timerstr, "1:01:01");
    Step(kSecond + 1);
    EXPECT_EQ(a->timerstr, "1:01:00");
    // Ten minutes in the background: no frame runs, the wall clock moves on.
    input.Pause(engine::Time::frameCount() + 1, true);
    Step(1);
    clock.Advance(600);
    input.Pause(engine::Time::frameCount() + 1, false);
    Step(1);
    // The expected value is recomputed from the end timestamp. A countdown that merely subtracted
    // one per tick would be about 600 seconds too high here; the limit below is the 600 paused
    // seconds plus the one already ticked, 3661 - 601 = 3060.
    EXPECT_EQ(a->secondsLeft, static_cast<int32_t>(a->endTimestamp - clock.UtcNowSeconds()));
    EXPECT_LE(a->secondsLeft, 3661 - 601);
    Step(kSecond + 1);
    EXPECT_EQ(a->secondsLeft, static_cast<int32_t>(a->endTimestamp - clock.UtcNowSeconds()));
}

TEST_F(HomeTest, WidgetsFillTheCornersAndCloseRanksWhenOneGoes) {
    Player(5);
    MenuManager& m = Home();
    Step();
    WidgetManager& w = *m.widgetManager;
    Widget* a = w.AddWidget(Widget::Type::ImpulsiveOffer, "pack", 600, "Menu/Clock");
    Widget* b = w.AddWidget(Widget::Type::LocalEvent, "Bomb", 600, "Menu/Clock");
    Widget* c = w.AddWidget(Widget::Type::LocalEvent, "Chain", 600, "Menu/Clock");
    // Places go by position in the list: left, right, then the next row 200 units lower. The third
    // widget is thus on the left at -200, and once the first is removed it becomes second and
    // moves to the right at 0.
    EXPECT_TRUE(a->onLeft);
    EXPECT_FALSE(b->onLeft);
    EXPECT_TRUE(c->onLeft);
    EXPECT_FLOAT_EQ(c->rect->anchoredPosition.y, -200);
    w.RemoveImpulsiveOffer("pack");
    ASSERT_EQ(w.widgetCount, 2);
    EXPECT_TRUE(b->onLeft);
    EXPECT_FALSE(c->onLeft);
    EXPECT_FLOAT_EQ(c->rect->anchoredPosition.y, 0);

    Widget* d = w.AddWidget(Widget::Type::LocalEvent, "Short", 1, "Menu/Clock");
    EXPECT_EQ(d->timerstr, "00:01");
    Step(kSecond + 2);
    EXPECT_EQ(w.widgetCount, 2) << "expired at the next tick";
    // Added after another widget expired, this one must still count down: one tick takes it from 5
    // to 4.
    Widget* e = w.AddWidget(Widget::Type::LocalEvent, "Next", 5, "Menu/Clock");
    Step(kSecond + 2);
    EXPECT_EQ(e->secondsLeft, 4);
}

// --- First open ---

TEST_F(HomeTest, FirstOpenDecidesTheVariantFromMeta) {
    struct Case {
        const char* name;
        bool ready;
        const char* meta;
        bool simple;
        int hasMeta;
        const char* property;
    };
    for (const Case& c : {Case{"False", true, "False", true, 0, "classic"},
                          Case{"true", true, " true ", false, 1, "animal"},
                          Case{"yes", true, "yes", false, 1, "animal"},
                          Case{"absent", true, "", false, 1, "animal"},
                          Case{"no configuration", false, "false", false, 1, "animal"}}) {
        SCOPED_TRACE(c.name);
        StaticData::isSimpleVersion = false;
        // The hooks capture copies because they stay installed after the round's `c` is gone,
        // until the next round or TearDown replaces them.
        FirstOpen::remoteConfigReady = [ready = c.ready] { return ready; };
        FirstOpen::remoteConfig = [meta = std::string(c.meta)](const std::string& key) {
            return key == "meta" ? meta : std::string();
        };
        engine::SceneManager::LoadScene(FirstOpen::kName);
        ASSERT_TRUE(SceneHas("FirstOpen"));
        int frames = 0;
        // The ten-second bound makes a scene that never leaves fail the check below instead of
        // hanging the run.
        while (!SceneHas("BoardMarker") && frames < 10 * kSecond) {
            Step();
            ++frames;
        }
        ASSERT_TRUE(SceneHas("BoardMarker"));
        EXPECT_EQ(StaticData::isSimpleVersion, c.simple);
        EXPECT_EQ(store->GetInt(MenuManager::kHasMetaKey), c.hasMeta);
        if (c.ready) {
            EXPECT_LE(frames, 3);
        } else {
            EXPECT_NEAR(frames, 5 * kSecond, 3) << "gives up after five seconds";
        }
    }
}

TEST_F(HomeTest, FirstOpenLeavesWhenALateConfigurationArrives) {
    bool ready = false;
    FirstOpen::remoteConfigReady = [&ready] { return ready; };
    FirstOpen::remoteConfig = [](const std::string&) { return std::string("false"); };
    engine::SceneManager::LoadScene(FirstOpen::kName);
    int frames = 0;
    while (!SceneHas("BoardMarker") && frames < 10 * kSecond) {
        // Frame 60 is well before the five-second limit of 150 frames, so leaving near frame 60
        // shows that readiness is checked again while waiting. The late value must also be used:
        // "false" gives the simple variant.
        if (frames == 2 * kSecond) ready = true;
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames, 2 * kSecond, 3);
    EXPECT_TRUE(StaticData::isSimpleVersion);
}

TEST_F(HomeTest, FirstOpenAsksForTheConsentAndKeepsItOverTheBoard) {
    // The fixture records consent in SetUp, so it has to be removed for the question to appear at
    // all.
    store->DeleteKey(Nimbrel::GDPRConsent::kPreferenceKey);
    FirstOpen::remoteConfigReady = [] { return true; };
    FirstOpen::remoteConfig = [](const std::string&) { return std::string(); };
    engine::SceneManager::LoadScene(FirstOpen::kName);
    Step(5);
    ASSERT_TRUE(SceneHas("BoardMarker"));
    // The Board is already loaded and the consent manager is still there, so it outlives the scene
    // change and play does not wait for the answer.
    EXPECT_TRUE(Nimbrel::GDPRManager::showingGDPR);
    auto* manager = GameObject::Find("GDPRManager");
    ASSERT_NE(manager, nullptr);
    manager->GetComponent<Nimbrel::GDPRManager>()->Accept();
    Step(1);
    EXPECT_TRUE(Nimbrel::GDPRConsent::HasConsent());
    EXPECT_FALSE(Nimbrel::GDPRManager::showingGDPR);
}

// --- Texts ---

TEST(HomeTexts, EveryHomeTermIsTranslatedInEveryShippedLanguage) {
    auto& loc = engine::Localization::Get();
    ASSERT_TRUE(loc.LoadDefault());
    for (const char* term :
         {"level",       "reachLevel", "play",     "shop",         "home",  "animals", "comingSoon",
          "shopOffline", "settings",   "language", "languageName", "terms", "privacy", "close",
          "quit",        "sure",       "cancel",   "rateUs",       "rate",  "later",   "full"}) {
        for (const std::string& language : loc.Languages()) {
            EXPECT_TRUE(loc.HasText(language, term)) << term << " in " << language;
        }
    }
}

}  // namespace pellix::testing_menu
