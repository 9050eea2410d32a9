// The board's sounds come from its events: the reader's table of moments to effects, and a real
// match on a dressed board heard through the view's reader in the frame it happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "balls/Ball.h"
#include "board/BoardScene.h"
#include "board/GameManager.h"
#include "boardview/BoardSoundReader.h"
#include "boardview/BoardView.h"
#include "data/SaveManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "settings/AudioManager.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

using engine::RecordingAudioBackend;
using Sounds = AudioManager::Sounds;

// Volumes are compared exactly, without tolerance, so an expected value must be the very float
// that reached the backend.
struct Heard {
    std::string clip;
    float volume;
    bool operator==(const Heard&) const = default;
};

// Gives each test a reset engine, preferences held in memory and an audio manager whose backend
// records its calls, so a test can read back what was played.
class BoardSounds : public ::testing::Test {
protected:
    void SetUp() override {
        StaticData::ResetForTests();
        engine::Engine::Reset();
        engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
        auto b = std::make_unique<RecordingAudioBackend>();
        // The raw pointer is taken before ownership moves into the audio manager. It is only
        // borrowed and must not be used once the manager is gone.
        backend = b.get();
        audio = AudioManager::Create(std::move(b), {"A"});
        ASSERT_NE(audio, nullptr);
        // Drops whatever creating the manager recorded, so the first Effects() call starts from
        // nothing.
        backend->calls.clear();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Preferences::Reset();
        StaticData::ResetForTests();
    }
    // The effects played since the last call (music and the butterfly roll left out).
    std::vector<Heard> Effects() {
        std::vector<Heard> out;
        for (const auto& c : backend->calls) {
            if (c.kind == RecordingAudioBackend::Call::Kind::Play &&
                c.channel != audio->MusicChannel() && c.channel != audio->RollChannel()) {
                out.push_back({c.clip, c.volume});
            }
        }
        // The whole log is emptied, skipped music and roll calls included. Reading therefore
        // consumes: a second call straight after the first returns nothing.
        backend->calls.clear();
        return out;
    }
    // Expected clips are named through the manager's own table, so the tests do not repeat clip
    // names as text.
    static std::string Name(Sounds s) { return std::string(AudioManager::SoundName(s)); }

    RecordingAudioBackend* backend = nullptr;
    AudioManager* audio = nullptr;
};

TEST_F(BoardSounds, EachMomentPlaysItsEffectsInOrderAndTheRestAreSilent) {
    auto ev = [](BoardEventType t, BallType kind = BallType::Normal, int value = 0) {
        BoardEvent e;
        e.type = t;
        e.kind = kind;
        e.value = value;
        return e;
    };
    struct Case {
        const char* what;
        BoardEvent event;
        std::vector<Heard> heard;
    };
    // An empty list means the moment must stay silent, and the order within a list matters. The
    // value picks the sound in some cases: combo 3 has its own effect while combo 7 falls to the
    // Combo5 one, and an intro ending with value 2 adds the woosh that value 1 lacks.
    const Case cases[] = {
        {"match alone", ev(BoardEventType::Match), {}},
        {"ball removed", ev(BoardEventType::BallRemoved), {}},
        {"shot matched", ev(BoardEventType::ShotMatched), {{Name(Sounds::Core_BubInsert), 0.25f}}},
        {"plain shot", ev(BoardEventType::ShotFired), {{Name(Sounds::Core_Shoot), 0.85f}}},
        {"fireball shot",
         ev(BoardEventType::ShotFired, BallType::MegaFireball),
         {{Name(Sounds::Core_Shoot), 0.85f}, {Name(Sounds::Booster_Fireball), 0.6f}}},
        {"chain step",
         ev(BoardEventType::ChainStep, BallType::Normal, 2),
         {{Name(Sounds::Core_ChainRmvd), 0.3f}}},
        {"combo 3",
         ev(BoardEventType::ComboStep, BallType::Normal, 3),
         {{Name(Sounds::Core_Combo3), 0.2f}}},
        {"combo 7",
         ev(BoardEventType::ComboStep, BallType::Normal, 7),
         {{Name(Sounds::Core_Combo5), 0.2f}}},
        {"arrow hit",
         ev(BoardEventType::ShotHit, BallType::Arrow),
         {{Name(Sounds::Booster_Arrow), 0.4f}}},
        {"electric hit",
         ev(BoardEventType::ShotHit, BallType::Electric),
         {{Name(Sounds::Bonus_RemoveColor), 0.35f}}},
        {"bomb hit",
         ev(BoardEventType::ShotHit, BallType::Bomb),
         {{Name(Sounds::Booster_Bomb), 0.6f}}},
        {"tnt blast",
         ev(BoardEventType::Blast, BallType::Tnt),
         {{Name(Sounds::Booster_Bomb), 0.6f}}},
        {"level lost", ev(BoardEventType::LevelLost), {{Name(Sounds::Flow_Lose), 0.6f}}},
        {"quiet intro end",
         ev(BoardEventType::IntroEnded, BallType::Normal, 1),
         {{Name(Sounds::Flow_Start3), 0.6f}}},
        {"intro end",
         ev(BoardEventType::IntroEnded, BallType::Normal, 2),
         {{Name(Sounds::Flow_Start3), 0.6f}, {Name(Sounds::Flow_Woosh), 0.4f}}},
        {"butterfly flight",
         ev(BoardEventType::ButterflyFlight, BallType::Butterfly),
         {{Name(Sounds::ButterflyRelease), 0.6f}, {Name(Sounds::Flow_Start2), 0.6f}}},
    };
    for (const Case& c : cases) {
        // Each event goes in as a span of one, and Effects() empties the log afterwards, so no
        // case hears the sounds of another.
        boardview::PlayBoardEventSounds({&c.event, 1}, *audio);
        EXPECT_EQ(Effects(), c.heard) << c.what;
    }
}

// The second read has nothing new to play and the third finds just LevelStarted, which leaves two
// effects. A reader that began from the start each time would give four: one, one, then two.
TEST_F(BoardSounds, TheReaderPlaysEachEventOnceHoweverOftenItReads) {
    BoardEvents events;
    boardview::BoardSoundReader reader;
    events.Push(BoardEventType::LevelLost);
    reader.Read(events, audio);
    reader.Read(events, audio);
    events.Push(BoardEventType::LevelStarted);
    reader.Read(events, audio);
    const std::vector<Heard> want = {{Name(Sounds::Flow_Lose), 0.6f},
                                     {Name(Sounds::Flow_Start), 0.6f}};
    EXPECT_EQ(Effects(), want);
    reader.Read(events, nullptr);  // no audio manager: nothing to play, nothing kept back
    EXPECT_TRUE(Effects().empty());
}

// Runs a piece of the board's work inside a frame's Update, as the game's input would.
struct DuringUpdate : engine::Behaviour {
    std::function<void()> work;
    void Update() override {
        // The exchange empties `work` before the call is made, so the piece runs once although
        // Update comes every frame.
        if (work) std::exchange(work, nullptr)();
    }
};

TEST_F(BoardSounds, AMatchOnTheDressedBoardIsHeardThroughTheViewInItsFrame) {
    // Static, because static data keeps a pointer to it until TearDown, which runs after the
    // locals of the test body are gone. The designer data is loaded only while the table is empty.
    static GameSettings settings;
    if (settings.levels.empty()) DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    ASSERT_GE(settings.levels.size(), 20u);
    StaticData::InstallGameSettings(&settings);
    engine::Screen::SetSize(540, 1170);
    engine::Random::InitState(5);
    PlayerData player;
    player.level = 20;
    SaveManager::playerData = player;
    boardview::BoardView::RegisterScene();
    engine::SceneManager::LoadScene(BoardScene::kName);
    GameManager& gm = *GameManager::instance;
    // Eight seconds of play at 60 frames a second, 480 frames, to let the chain roll onto the
    // track.
    for (int i = 0; i < 8 * 60; ++i)
        engine::Engine::Frame(1.0f / 60.0f);
    ASSERT_FALSE(gm.ballsOnPath.empty());
    std::vector<Ball*>& chain = gm.ballsOnPath[0];
    ASSERT_GE(chain.size(), 5u);
    // Looks for the middle of three neighbouring plain balls. The bound keeps the last ball of the
    // chain out of the trio: with five balls `at` can be 1 or 2, and reaching 3 means none was
    // found, which the assertion below reports.
    size_t at = 1;
    while (at + 2 < chain.size() &&
           (chain[at - 1]->type != BallType::Normal || chain[at]->type != BallType::Normal ||
            chain[at + 1]->type != BallType::Normal))
        ++at;
    ASSERT_LT(at + 2, chain.size()) << "three plain balls in a row";
    // Both neighbours take the middle ball's colour, so three in a row are certain whatever
    // colours the seed dealt.
    const int colour = chain[at]->color;
    chain[at - 1]->SetColor(colour);
    chain[at + 1]->SetColor(colour);
    Ball* middle = chain[at];
    const int matchesBefore = gm.totalMatch;

    // The match is made from inside the frame's Update instead of directly here, so its events
    // arise during the frame and the view can read them before that frame ends.
    auto* inject = engine::GameObject::Create("Inject")->AddComponent<DuringUpdate>();
    inject->work = [&] { gm.CheckMatchFrom(middle, true); };
    // Throws away everything heard during the 480 frames, so the next read covers the match frame
    // alone.
    Effects();
    engine::Engine::Frame(1.0f / 60.0f);
    // Exactly one match must have been made, otherwise the count of sounds below would prove
    // nothing.
    ASSERT_EQ(gm.totalMatch, matchesBefore + 1);
    const std::vector<Heard> heard = Effects();
    const Heard insert{Name(Sounds::Core_BubInsert), 0.25f};
    // Counts this one effect instead of comparing the whole list, since the running board may play
    // other effects in the same frame.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), insert), 1)
        << "the match sounds once, in its frame";
    // A further frame shows that the view does not play the same event again.
    engine::Engine::Frame(1.0f / 60.0f);
    const std::vector<Heard> after = Effects();
    EXPECT_EQ(std::count(after.begin(), after.end(), insert), 0) << "and never again";
}

}  // namespace
}  // namespace pellix
