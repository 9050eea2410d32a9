// Renders the board flow's popups offscreen for visual review:
//   pellix-flow-shots OUT_DIR
// writes win_popup.png (three stars), lose_popup.png, last_chance.png, pause_popup.png,
// shooter_tutorial.png and menu.png.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameWindow.h"
#include "app/LiveOpsWiring.h"
#include "balls/Ball.h"
#include "balls/BallPool.h"
#include "board/GameManager.h"
#include "board/ScoreManager.h"
#include "boardview/LastChanceManager.h"
#include "boardview/LoseManager.h"
#include "boardview/WinManager.h"
#include "data/SaveManager.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "events/tournament/TournamentManager.h"
#include "events/tournament/TournanentData.h"
#include "liveops/LocalLiveOpsManager.h"
#include "menu/MenuManager.h"
#include "menu/NavigationBar.h"
#include "menu/SettingsPopup.h"
#include "services/gdpr/GDPRConsent.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

using namespace pellix;

namespace {

// Filled from the designer data at the start of main and then installed by address, so it must
// stay alive through each window run.
GameSettings settings;

// Gives each run its own in-memory preferences and player, so what one shot saves does not reach
// the next. The store is installed before the consent is recorded, so the consent goes with the
// new store. The two star chest counts are equal, which leaves no difference between earned and
// seen chests.
void FreshPlayer(int level) {
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    // The consent was given on an earlier launch.
    Nimbrel::GDPRConsent::RecordConsent();
    PlayerData pd;
    pd.level = level;
    pd.lives = 5;
    pd.coins = 350;
    pd.booster1 = 2;
    pd.starChests = pd.lastSeenStarChests = 13;
    SaveManager::playerData = pd;
}

// Plays one whole game window run without a visible window or sound and saves the picture under
// out. The callback gets the frame number after each frame, may press buttons, and returns true
// once the screen is ready; frames is the upper bound if that never happens. Player data is
// replaced here, so changes a caller makes to it beforehand are lost.
int Shot(const std::filesystem::path& out, const char* name, int level, const char* scene,
         std::function<bool(int)> afterFrame, int frames = 900, int width = 540,
         int height = 1170) {
    FreshPlayer(level);
    GameWindowOptions o;
    o.offscreen = true;
    o.withAudio = false;
    o.firstScene = scene;
    o.frames = frames;
    o.width = width;
    o.height = height;
    o.screenshot = (out / name).string();
    o.afterFrame = std::move(afterFrame);
    return RunGameWindow(o);
}

// The home screen with three running events' widgets and the tournament's icon. The events are
// the shipped ones made daily, so they run whatever the date; their popups were seen before.
int HomeEventsShot(const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    // The home wiring and both managers are set up before Shot starts the window. Shot then brings
    // in a new player, so this setup rests on what the manager objects themselves hold.
    app::InstallLiveOpsHome();
    auto* live =
        engine::GameObject::Create("LocalLiveOpsManager")->AddComponent<LocalLiveOpsManager>();
    std::vector<LocalEvent> daily;
    for (const LocalEvent& e : live->liveOpsSettings.localEvents) {
        if (daily.size() == 3) break;
        // Works on a copy, so the shipped entry stays as it is while the list is being walked. An
        // unlock level of 1 lets the level 12 player of this shot see each event.
        LocalEvent d = e;
        d.dayOfWeek = 0;
        d.eventLengthInDays = 1;
        d.unlocksAtLevel = 1;
        daily.push_back(d);
    }
    // Replaced after the loop, because assigning to the list while iterating over it would
    // invalidate the iteration.
    live->liveOpsSettings.localEvents = daily;
    // A tournament running with the player's 64 stars.
    auto* tournament =
        engine::GameObject::Create("TournamentManager")->AddComponent<TournamentManager>();
    // The reset comes first, so that the 64 stars count towards the new tournament.
    tournament->ResetTournament();
    tournament->SendStars(64);
    return Shot(out, "home_events.png", 12, "Menu", [](int f) { return f >= 120; });
}

}  // namespace

// Takes the shots one after another in a single process. The settings and localization are loaded
// once and shared by them, while Shot renews the player each time. Results are ORed into rc, so a
// failed shot does not stop the later ones but still makes the exit code nonzero.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellix-flow-shots OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    StaticData::InstallGameSettings(&settings);
    engine::Localization::Get().LoadDefault();
    int rc = 0;

    rc |= Shot(out, "menu.png", 4, "Menu", [](int f) { return f >= 40; });
    rc |= HomeEventsShot(out / "events");

    // The home screen at the smallest, a usual and the largest portrait window it is made for.
    const std::filesystem::path home = out / "home";
    std::filesystem::create_directories(home);
    const int sizes[3][2] = {{360, 640}, {540, 1170}, {1440, 3200}};
    for (const auto& size : sizes) {
        const std::string name =
            "home_" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".png";
        // The 900 repeats the default frame limit; it has to be spelled out because width and
        // height come after it in the parameter list.
        rc |= Shot(
            home, name.c_str(), 12, "Menu", [](int f) { return f >= 60; }, 900, size[0], size[1]);
    }
    rc |= Shot(home, "settings.png", 12, "Menu", [](int f) {
        // The equality test presses once, at frame 5, and leaves 35 frames for the popup to open.
        // The instance is checked because the menu may not be up yet.
        if (f == 5 && MenuManager::instance != nullptr) MenuManager::instance->OpenSettings();
        return f >= 40;
    });
    rc |= Shot(home, "shop_tab.png", 12, "Menu", [](int f) {
        // Button 0 of the bar is the shop tab; the next shot uses 2 for the animals tab.
        if (f == 5 && NavigationBar::instance != nullptr) NavigationBar::instance->ClickOnBtn(0);
        return f >= 60;
    });
    rc |= Shot(home, "animals_tab.png", 12, "Menu", [](int f) {
        if (f == 5 && NavigationBar::instance != nullptr) NavigationBar::instance->ClickOnBtn(2);
        return f >= 60;
    });

    // The second road: home, settings, another language, home again in that language.
    int step = 0;
    // Each step needs the one before it and happens at a set frame: 20, 50, then 70. If the
    // expected popup is missing at its frame, step stays where it was and the run goes on to the
    // frame limit. Step is captured by reference so that it survives between calls and can be read
    // afterwards.
    rc |= Shot(out, "road_language.png", 6, "Menu", [&step](int f) {
        MenuManager* m = MenuManager::instance;
        if (step == 0 && f == 20 && m != nullptr) {
            m->OpenSettings();
            step = 1;
        } else if (step == 1 && f == 50 && SettingsPopup::instance != nullptr) {
            SettingsPopup::instance->SetLanguage("de");
            step = 2;
        } else if (step == 2 && f == 70 && SettingsPopup::instance != nullptr) {
            SettingsPopup::instance->CloseSettings();
            // The last step waits for three things together: the settings popup is gone, the play
            // button reads the German word, and the localization reports de. A changed setting
            // with an old label would not pass.
            step = 3;
        } else if (step == 3 && f > 100 && SettingsPopup::instance == nullptr && m != nullptr &&
                   m->playBtn->GetComponentInChildren<engine::ShadowText>()->main->text ==
                       "Spielen" &&
                   engine::Localization::Get().CurrentLanguage() == "de") {
            step = 4;
        }
        return step == 4;
    });
    // The picture alone cannot show that the road was completed, so a run that stopped early is
    // turned into a failure. Step 1 in the message, for example, means that the settings were
    // opened but no popup was there at frame 50.
    if (step != 4) {
        std::fprintf(stderr, "pellix-flow-shots: the language road stopped at step %d\n", step);
        rc = 1;
    }
    // The language outlives the window run, so without this line the shots below would come out in
    // German.
    engine::Localization::Get().SetLanguage("en");

    // The win popup once its three stars have landed and the score has counted up.
    int wonAt = -1;
    rc |= Shot(out, "win_popup.png", 5, "Board", [&wonAt](int f) {
        GameManager* gm = GameManager::instance;
        if (gm == nullptr) return false;
        if (f == 200) {
            // Puts the score 500 above the third star's threshold, so the popup has three stars to
            // show.
            gm->scoreManager->score = gm->scoreManager->starsScore[2] + 500;
            // As if the last ball had just gone: the chains are empty.
            gm->_GameData.ballInitiated = gm->_ballTargets;
            for (auto& chain : gm->ballsOnPath) {
                for (Ball* b : chain) {
                    // Each ball is marked as off the path before it goes back to the pool. The
                    // chain is cleared after its loop, since the loop still walks it.
                    b->onPath = false;
                    gm->_BallPool->PutBallBackToPool(b);
                }
                chain.clear();
            }
            // The counts are kept apart from the chains, so they have to be zeroed along with
            // them.
            std::fill(gm->ballsOnPathCount.begin(), gm->ballsOnPathCount.end(), 0);
            gm->Win(gm->_Paths[0].Length() * 0.75f, 0);
        }
        WinManager* w = WinManager::instance;
        if (w != nullptr && wonAt < 0) wonAt = f;
        // Counting from the popup's own first frame keeps the wait the same however long the win
        // sequence takes: if it is first seen at frame 260, the run ends at 371.
        return wonAt >= 0 && f > wonAt + 110;
    });

    rc |= Shot(out, "last_chance.png", 5, "Board", [](int f) {
        GameManager* gm = GameManager::instance;
        // Losing opens the last chance offer first; this shot stops there, 41 frames later.
        if (gm != nullptr && f == 240) gm->Lose();
        return f > 280;
    });

    // Goes one step beyond the last chance shot: the offer is declined 20 frames after the loss,
    // and the lose popup that follows has 40 frames to settle.
    rc |= Shot(out, "lose_popup.png", 8, "Board", [](int f) {
        GameManager* gm = GameManager::instance;
        if (gm != nullptr && f == 240) gm->Lose();
        if (f == 260 && LastChanceManager::instance != nullptr) {
            LastChanceManager::instance->SkipContinue();
        }
        return f > 300;
    });

    rc |= Shot(out, "pause_popup.png", 5, "Board", [](int f) {
        GameManager* gm = GameManager::instance;
        // Pauses once, at frame 240, then leaves 31 frames for the popup.
        if (gm != nullptr && f == 240) gm->PauseGame();
        return f > 270;
    });

    // Nothing is pressed here: the level 2 board is left to run until its tutorial is on screen.
    rc |= Shot(out, "shooter_tutorial.png", 2, "Board", [](int f) { return f > 170; });

    // The whole road: home, play, a lost level declined, home again.
    int phase = 0;
    // Works like the language road, with phase in place of step, but crosses from the menu scene
    // to the board and back. The presses come at frames 30, 260, 300 and 340, and each one checks
    // that the manager it needs exists, which also proves that the scene or popup did load. The
    // final picture needs the menu's manager to be there after frame 400.
    rc |= Shot(out, "road_home_again.png", 6, "Menu", [&phase](int f) {
        if (phase == 0 && f == 30 && MenuManager::instance != nullptr) {
            MenuManager::instance->PlayBtn();
            phase = 1;
        } else if (phase == 1 && GameManager::instance != nullptr && f == 260) {
            GameManager::instance->Lose();
            phase = 2;
        } else if (phase == 2 && f == 300 && LastChanceManager::instance != nullptr) {
            LastChanceManager::instance->SkipContinue();
            phase = 3;
        } else if (phase == 3 && f == 340 && LoseManager::instance != nullptr) {
            LoseManager::instance->BackToMenu();
            phase = 4;
        }
        return phase == 4 && f > 400 && MenuManager::instance != nullptr;
    });
    // The number printed tells which press was missed: 1 means that Play was pressed but no board
    // was there at frame 260.
    if (phase != 4) {
        std::fprintf(stderr, "pellix-flow-shots: the road stopped at step %d\n", phase);
        rc = 1;
    }
    return rc;
}
