// Renders the local-event and tournament screens offscreen for visual review:
//   pellix-event-shots OUT_DIR [--size WxH] [--lang xx]
// writes event_ongoing.png, event_won.png, event_claimed.png, tournament_list.png,
// tournament_finished.png and tournament_claimed.png (540 x 1170 unless --size says otherwise;
// another size or language is added to the names, e.g. event_won_360x640.png).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIFactory.h"
#include "events/tournament/TournamentManager.h"
#include "events/tournament/ui/TournamentIcon.h"
#include "events/tournament/ui/TournamentPopup.h"
#include "liveops/LocalLiveOpsManager.h"
#include "liveops/ui/LocalEventPopup.h"
#include "liveops/ui/LocalEventWidgetView.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Theme.h"

using namespace pellix;

namespace {

// Wednesday 14 January 2026, noon: the week's Monday events run.
constexpr int64_t kNow = 1768392000;
// Lives at file scope because Fresh hands out its address to StaticData, so it has to outlast each
// scene built here. No settings file is read in this tool; the screens see the defaults of
// GameSettings.
GameSettings settings;
// Starts at kNow and is stepped by Render. Fresh does not put it back, so a later shot carries on
// from the time at which the one before it ended.
engine::ManualClock manualClock{static_cast<double>(kNow)};
int width = 540, height = 1170;

// Puts the process-wide state back to one known player, so that no shot inherits objects, claims
// or preferences from the one before. It has to run before Track, which writes into the player
// data set here, and before Home, whose canvas belongs to the scene being reset.
void Fresh() {
    engine::Engine::Reset();
    engine::UI::Reset();
    SaveManager::ResetForTests();
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    StaticData::InstallGameSettings(&settings);
    // A fixed seed makes the drawn rival names and scores come out alike on each run, and alike in
    // the finished and claimed tournament shots, which both start from here.
    engine::Random::InitState(7);
    PlayerData pd;
    pd.level = 40;
    pd.lives = 5;
    pd.lifeTimestamp = 1;
    pd.coins = 350;
    SaveManager::playerData = pd;
    // The reporting hooks become no-ops, so playing through wins and claims sends nothing out.
    LocalLiveOpsManager::designEvent = [](const std::string&, float) {};
    LocalLiveOpsManager::reportCurrency = [](const std::string&, int, const std::string&,
                                             const std::string&) {};
    TournamentManager::designEvent = [](const std::string&, float) {};
    TournamentManager::remoteConfig = [](const std::string&) { return std::string(); };
}

// The home screen's backdrop under the popups.
void Home() {
    // The object's name matters: main finds this canvas again with Find("Home") to hang the event
    // widgets and the tournament icon on it.
    engine::Canvas* c = engine::CreateCanvas("Home", 1000, 0);
    auto* bg = engine::CreateStretched("Background", c->transform())
                   ->gameObject()
                   ->AddComponent<engine::Image>();
    bg->sprite = ui::Sprite("Backgrounds/0");
}

// The record of an event tracked this week.
void Track(LocalEventType type, int32_t startDay, int32_t collected) {
    // The five lists run in parallel, one index per event, so each call must add exactly one entry
    // to each of them. Fresh must have set the player data first, since it is dereferenced without
    // a check.
    PlayerData& p = *SaveManager::playerData;
    p.leTypes.emplace_back(LocalEventTypeName(type));
    p.leDates.push_back(startDay);
    p.leCollected.push_back(collected);
    p.leClaimed.push_back(false);
    p.leShown.push_back(true);
}

// The returned pointer is borrowed: the component belongs to its game object. Main calls this
// after Track, so the event record is already in the player data when the manager is made.
LocalLiveOpsManager* LiveOps() {
    auto* m = engine::GameObject::Create("LiveOps")->AddComponent<LocalLiveOpsManager>();
    return m;
}

// Builds a tournament with made-up rivals; endsIn is in seconds from kNow, and a negative value
// gives one that is already over. The player takes one of the maxPlayers places, so the loop makes
// one rival fewer.
TournamentManager* Tournament(int32_t playerScore, int64_t endsIn) {
    auto* m = engine::GameObject::Create("Tournament")->AddComponent<TournamentManager>();
    TournanentData d;
    d.score = playerScore;
    d.endTimeLong = d.endTime = kNow + endsIn;
    for (int i = 1; i < m->settings.maxPlayers; ++i) {
        // Each rival's base is 8 below the one before, more than the random part can undo, so the
        // list stays in falling order. With a player score of 236, the 22nd rival has at least 420
        // - 176 - 6 = 238 and the 23rd at most 236, which puts the player at rank 23.
        const int32_t s = 420 - i * 8 - engine::Random::Range(0, 6);
        // These four lists also share one index per rival. Current and final score are the same,
        // so the standings hold still while the frames run.
        d.names.push_back(m->GetRandomName());
        d.scores.push_back(s);
        d.finalScores.push_back(s);
        d.progressAC.push_back(0);
    }
    m->tournanentData = d;
    return m;
}

std::string Name(const std::string& base, const std::string& suffix) {
    return base + suffix + ".png";
}

// Steps the scene built by the caller for the given number of frames, then draws and saves one
// picture. At 1/60 second a frame, 60 frames are one second and 150 are two and a half, which
// gives the popups time to finish opening. Returns 0 on success and 1 on failure, so that main can
// OR the results together.
int Render(const std::filesystem::path& file, int frames) {
    auto renderer = engine::Renderer::CreateOffscreen(width, height);
    if (!renderer) {
        std::fprintf(stderr, "pellix-event-shots: no offscreen renderer\n");
        return 1;
    }
    engine::Screen::SetSize(width, height);
    for (int i = 0; i < frames; ++i) {
        // The clock moves first and by the same step, so code that reads the time and code that
        // takes the frame's delta stay together.
        manualClock.OnFrame(1.0 / 60);
        engine::Engine::Frame(1.0f / 60);
    }
    engine::SceneRenderer::RenderFrame(*renderer);
    if (!renderer->SavePng(file.string())) return 1;
    std::printf("pellix-event-shots: wrote %s\n", file.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellix-event-shots OUT_DIR [--size WxH] [--lang xx]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::string suffix, lang;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], value = argv[i + 1];
        // Both numbers must parse. A value such as 360 alone falls through to the last branch and
        // ends the program with code 2.
        if (opt == "--size" && std::sscanf(value.c_str(), "%dx%d", &width, &height) == 2) {
            // Suffixes are added in command line order: --size 360x640 --lang de gives
            // _360x640_de.
            suffix += "_" + value;
        } else if (opt == "--lang") {
            lang = value;
            suffix += "_" + value;
        } else {
            std::fprintf(stderr, "pellix-event-shots: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    // The last argument 0 keeps a driver the caller has already chosen. It is set before any
    // renderer is created, because SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::Clock::Install(&manualClock);
    engine::Localization::Get().LoadDefault();
    if (!lang.empty()) engine::Localization::Get().SetLanguageOverride(lang);
    int rc = 0;

    // A running event: 7 of 12 levels won, two of them since the last visit (the bar has grown).
    Fresh();
    Home();
    Track(LocalEventType::FinishXLevels, 12, 5);
    {
        LocalLiveOpsManager* m = LiveOps();
        // Called while the record still says 5; the two wins that follow bring it to 7.
        m->DisplayLocalEvents();
        GameData won;
        m->UpdateEventsWin(won, 2, false);
        m->UpdateEventsWin(won, 2, false);
        for (const auto& w : m->DisplayWidgets(kNow))
            MakeLocalEventWidget(engine::GameObject::Find("Home")->transform(), w, {-150, 400});
        LocalEventPopup::Open(LocalEventType::FinishXLevels, LocalEventPopup::Mode::Ongoing);
    }
    rc |= Render(out / Name("event_ongoing", suffix), 150);

    // A won event before and after its claim.
    for (bool claim : {false, true}) {
        Fresh();
        Home();
        Track(LocalEventType::FinishXLevels, 12, 12);
        LocalLiveOpsManager* m = LiveOps();
        // The queue may hold other popups too, so the first won event is picked out and the rest
        // are left alone.
        for (const auto& entry : m->DisplayLocalEvents()) {
            if (entry.kind == LocalLiveOpsManager::QueuedPopup::Kind::WonLocalEvent) {
                LocalEventPopup* p = LocalEventPopup::Open(entry);
                // The claim comes before the first frame, so the picture shows the popup one
                // second after it.
                if (claim && p != nullptr) p->Claim();
                break;
            }
        }
        rc |= Render(out / Name(claim ? "event_claimed" : "event_won", suffix), 60);
    }

    // The running tournament, the player at rank 23 and the list scrolled to the row.
    Fresh();
    Home();
    Tournament(236, 5 * 3600 + 12 * 60 + 9);
    MakeTournamentIcon(engine::GameObject::Find("Home")->transform(), {150, 400})
        ->Initialize(false);
    TournamentPopup::Open();
    rc |= Render(out / Name("tournament_list", suffix), 60);

    // Finished at rank 7, then claimed.
    for (bool claim : {false, true}) {
        Fresh();
        Home();
        // The end lies a minute before kNow, so the tournament is over when the popup opens.
        Tournament(368, -60);
        TournamentPopup* p = TournamentPopup::Open();
        if (claim && p != nullptr) p->Claim();
        rc |= Render(out / Name(claim ? "tournament_claimed" : "tournament_finished", suffix), 60);
    }
    // The scene goes while the manual clock is still installed; the clock is taken out after that.
    engine::Engine::Reset();
    engine::Clock::Install(nullptr);
    return rc;
}
