/*
 * Checks AudioManager by running it against a backend that records calls and a preference store
 * held in memory, with no real sound. A test calls Start, which builds the manager through Create
 * and hands it the backend, then drives it with play, stop and toggle calls. Time moves through
 * Tick, Engine::Frame or the backend's own Advance. Results are read back from the recorded call
 * list, the stored keys and the StaticData switches. Those switches, the preferences and the
 * manager are global, so the fixture resets them around every test.
 */
#include "settings/AudioManager.h"

#include <gtest/gtest.h>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

using engine::RecordingAudioBackend;
using Kind = RecordingAudioBackend::Call::Kind;
using S = AudioManager::Sounds;

// The raw pointers here do not own anything: the installed preferences own the store and the
// manager owns the backend. They are valid until TearDown resets the engine and the preferences.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticData::ResetForTests();
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        // The address has to be taken before the move, which leaves `store` empty.
        prefs = store.get();
        engine::Preferences::Install(std::move(store));
    }
    void TearDown() override {
        // The engine is reset while the preference store is still installed, and StaticData is
        // cleared last so no switch leaks into the next test.
        engine::Engine::Reset();
        engine::Preferences::Reset();
        StaticData::ResetForTests();
    }
    // Starts the player with three tracks of 30, 40 and 50 s, seeding the game's random draw so
    // that the first track is `firstTrack`.
    AudioManager& Start(int firstTrack = 0) {
        auto b = std::make_unique<RecordingAudioBackend>();
        backend = b.get();
        backend->lengths = {{"A", 30.f}, {"B", 40.f}, {"C", 50.f}, {"ButterflyRoll", 2.f}};
        // Copied into the backend before Create runs, so a test must fill `missing` before it
        // calls Start.
        backend->missing = missing;
        uint64_t seed = 1;
        // Tries seeds 1, 2, 3 and so on until a generator's first draw equals `firstTrack`. This
        // works because the shared generator is given that seed just before Create, whose first
        // draw picks the track. A `firstTrack` that the draw cannot give would loop forever.
        while (engine::RandomGenerator(seed).Range(0, 3) != firstTrack)
            ++seed;
        engine::Random::InitState(seed);
        return *AudioManager::Create(std::move(b), {"A", "B", "C"});
    }
    // Clip names in the order they were started on the music channel; other kinds of call are left
    // out. It needs a backend and a live manager, so it can be used only after Start.
    std::vector<std::string> MusicPlays() const {
        std::vector<std::string> out;
        for (const auto& c : backend->calls)
            if (c.kind == Kind::Play && c.channel == AudioManager::instance->MusicChannel())
                out.push_back(c.clip);
        return out;
    }
    std::vector<RecordingAudioBackend::Call> EffectPlays() const {
        std::vector<RecordingAudioBackend::Call> out;
        // Effect channels are numbered below AScount, so this test alone separates effects from
        // music and the roll. The calls are returned as copies, and later plays do not show up in
        // an earlier result.
        for (const auto& c : backend->calls)
            if (c.kind == Kind::Play && c.channel < AudioManager::AScount) out.push_back(c);
        return out;
    }

    engine::MemoryPreferenceStore* prefs = nullptr;
    RecordingAudioBackend* backend = nullptr;
    std::set<std::string, std::less<>> missing;
};

TEST_F(AudioManagerTest, FreshInstallHasSoundAndMusicOnAndStartsAtTheDrawnTrack) {
    auto& audio = Start(2);
    EXPECT_TRUE(StaticData::hasSound);
    EXPECT_TRUE(StaticData::hasMusic);
    EXPECT_EQ(MusicPlays(), std::vector<std::string>{"C"});
    // MusicIdx is the track to play next, not the one sounding: C is index 2 of three, so the next
    // index wraps to 0.
    EXPECT_EQ(audio.MusicIdx(), 0);
    // The two channels beyond the effect ring are the music channel and the roll channel.
    EXPECT_EQ(backend->ChannelCount(), AudioManager::AScount + 2);
    EXPECT_EQ(backend->calls.back().volume, AudioManager::kMusicVolume);
}

TEST_F(AudioManagerTest, StoredSwitchesAreReadAtStart) {
    prefs->SetInt("nosound", 1);
    prefs->SetString("nomusic", "");  // any value: the key's presence is what counts
    auto& audio = Start();
    EXPECT_FALSE(StaticData::hasSound);
    EXPECT_FALSE(StaticData::hasMusic);
    audio.PlaySound(S::Core_Shoot, 0.85f);
    audio.Tick(100.f);
    // With both switches off nothing at all reaches the backend, and the 100 s tick shows that no
    // track was left waiting either.
    EXPECT_TRUE(backend->calls.empty());
}

TEST_F(AudioManagerTest, EleventhEffectReusesTheFirstChannel) {
    auto& audio = Start();
    // Sound values cycle through 10 to 14 while volumes rise from 0 to 0.9. For i = 3 that is
    // value 13 at 0.3, and i = 10 is value 10 again at volume 0.
    for (int i = 0; i < 11; ++i)
        audio.PlaySound(static_cast<S>(10 + i % 5), 0.1f * (i % 10));
    auto plays = EffectPlays();
    ASSERT_EQ(plays.size(), 11u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(plays[i].channel, audio.EffectChannel(i));
    EXPECT_EQ(plays[10].channel, audio.EffectChannel(0));
    EXPECT_EQ(plays[0].clip, "Core_Combo1");
    EXPECT_FLOAT_EQ(plays[3].volume, 0.3f);
    // Eleven plays on ten channels leave the ring index at 11 - 10 = 1, the channel the next
    // effect will take.
    EXPECT_EQ(audio.IndexAS(), 1);
}

TEST_F(AudioManagerTest, EffectWithoutClipPlaysNothingAndKeepsTheRing) {
    missing = {"Bonus_Fireball"};
    auto& audio = Start();
    audio.PlaySound(S::Bonus_Fireball, 1.f);
    // Values just below and just past the enumerators must be refused rather than used as an
    // index.
    audio.PlaySound(static_cast<S>(-1), 1.f);
    audio.PlaySound(static_cast<S>(AudioManager::kSoundCount), 1.f);
    EXPECT_TRUE(EffectPlays().empty());
    // A refused effect does not use up a channel, so the ring still points at its first one.
    EXPECT_EQ(audio.IndexAS(), 0);
    audio.PlaySound(S::UI_TapBtn, 2.f);  // out-of-range volume is clamped
    ASSERT_EQ(EffectPlays().size(), 1u);
    EXPECT_EQ(EffectPlays()[0].volume, 1.f);
}

TEST_F(AudioManagerTest, SoundOffSilencesEffectsButStillWritesThePreference) {
    auto& audio = Start();
    audio.ToggleSound();
    EXPECT_FALSE(StaticData::hasSound);
    EXPECT_TRUE(prefs->HasKey("nosound"));
    audio.PlaySound(S::Core_Shoot, 0.85f);
    EXPECT_TRUE(EffectPlays().empty());

    audio.ToggleSound();
    EXPECT_TRUE(StaticData::hasSound);
    EXPECT_FALSE(prefs->HasKey("nosound"));
    audio.ToggleSound();
    // The key's presence means off, so each toggle either writes it or removes it.
    EXPECT_TRUE(prefs->HasKey("nosound"));
    // Effects already sounding are not cut.
    audio.ToggleSound();
    audio.PlaySound(S::Core_Shoot, 0.85f);
    audio.ToggleSound();
    EXPECT_TRUE(backend->IsPlaying(audio.EffectChannel(0)));
}

TEST_F(AudioManagerTest, PlaylistLoopsInOrderWithOneSecondGap) {
    auto& audio = Start(1);  // B (40 s), then C (50 s), then A (30 s), then B
    EXPECT_EQ(MusicPlays(), std::vector<std::string>{"B"});
    // 40 s of track B plus the one-second gap.
    EXPECT_FLOAT_EQ(audio.NextTrackIn(), 41.f);
    audio.Tick(40.5f);
    EXPECT_EQ(MusicPlays().size(), 1u);  // still in the gap
    audio.Tick(0.5f);
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"B", "C"}));
    // Each tick is exactly one track plus its gap: 50 + 1 for C, then 30 + 1 for A.
    audio.Tick(51.f);
    audio.Tick(31.f);
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"B", "C", "A", "B"}));
}

TEST_F(AudioManagerTest, MusicOffAndOnResumesWithTheNextTrack) {
    auto& audio = Start(0);
    audio.Tick(10.f);  // A interrupted 10 s in
    audio.ToggleMusic();
    EXPECT_FALSE(StaticData::hasMusic);
    EXPECT_TRUE(prefs->HasKey("nomusic"));
    EXPECT_FALSE(audio.NextTrackPending());
    EXPECT_FALSE(backend->IsPlaying(audio.MusicChannel()));
    audio.Tick(100.f);  // no timer left to start anything
    EXPECT_EQ(MusicPlays(), std::vector<std::string>{"A"});

    audio.ToggleMusic();
    EXPECT_TRUE(StaticData::hasMusic);
    EXPECT_FALSE(prefs->HasKey("nomusic"));
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"A", "B"}));
    // B's own 40 + 1 s. A's timer had 31 - 10 = 21 s left when the music was switched off, and a
    // surviving one would show that instead.
    EXPECT_FLOAT_EQ(audio.NextTrackIn(), 41.f);  // the earlier timer was cancelled, not stacked
}

TEST_F(AudioManagerTest, RollStopsOnlyWhenTheLastRollerStops) {
    auto& audio = Start();
    int roll = audio.RollChannel();
    audio.PlayBallRoll();
    audio.PlayBallRoll();  // already rolling: not restarted
    int rollPlays = 0;
    for (const auto& c : backend->calls)
        rollPlays += c.kind == Kind::Play && c.channel == roll;
    EXPECT_EQ(rollPlays, 1);
    // The second PlayBallRoll added no call, so the last one recorded is still the play that
    // started the roll.
    EXPECT_EQ(backend->calls.back().volume, AudioManager::kRollVolume);
    audio.StopBallRoll();
    EXPECT_TRUE(backend->IsPlaying(roll));
    audio.StopBallRoll();
    EXPECT_FALSE(backend->IsPlaying(roll));
    EXPECT_EQ(audio.BallsRolling(), 0);

    // A stray stop does not leave the count below zero, so the next roll still ends.
    audio.StopBallRoll();
    audio.PlayBallRoll();
    audio.StopBallRoll();
    EXPECT_FALSE(backend->IsPlaying(roll));

    // The roll clip plays once through; a new roller after it ended starts it again.
    audio.PlayBallRoll();
    // Start gives the roll clip 2 s, so 2.5 s runs past its end. The first roller has not stopped,
    // which is why the count below reaches 2.
    backend->Advance(2.5f);
    EXPECT_FALSE(backend->IsPlaying(roll));
    audio.PlayBallRoll();
    EXPECT_TRUE(backend->IsPlaying(roll));
    EXPECT_EQ(audio.BallsRolling(), 2);
}

TEST_F(AudioManagerTest, RollIsSilentWithSoundOffButStillCounted) {
    prefs->SetInt("nosound", 1);
    auto& audio = Start();
    audio.PlayBallRoll();
    EXPECT_FALSE(backend->IsPlaying(audio.RollChannel()));
    // Counting goes on while muted, so that a later stop still has a matching start.
    EXPECT_EQ(audio.BallsRolling(), 1);
}

TEST_F(AudioManagerTest, SecondCopyRemovesItselfAndFramesDriveThePlaylist) {
    auto& first = Start(0);
    EXPECT_EQ(AudioManager::Create(std::make_unique<RecordingAudioBackend>()), &first);
    // A later scene's own copy, made directly, gives way too.
    engine::GameObject* copy = engine::GameObject::Create("AudioManager (copy)");
    copy->AddComponent<AudioManager>(std::make_unique<RecordingAudioBackend>());
    EXPECT_EQ(AudioManager::instance, &first);
    EXPECT_EQ(&first.Backend(), backend);
    // The extra object is gone once a frame has run; the lookup below depends on this one.
    engine::Engine::Frame(0.1f);
    EXPECT_EQ(engine::GameObject::Find("AudioManager (copy)"), nullptr);

    // Track A lasts 30 s: B starts after 31 s of frames, not before.
    for (int i = 0; i < 300; ++i)
        engine::Engine::Frame(0.1f);
    // 301 frames of 0.1 s make about 30.1 s, which is inside the gap. Fifteen more make about 31.6
    // s, past the start of B at 31 s.
    EXPECT_EQ(MusicPlays(), std::vector<std::string>{"A"});
    for (int i = 0; i < 15; ++i)
        engine::Engine::Frame(0.1f);
    EXPECT_EQ(MusicPlays(), (std::vector<std::string>{"A", "B"}));
}

// Start is not used here, so `backend` stays null and the helpers that read its calls must not be
// used.
TEST_F(AudioManagerTest, NoBackendPlaysSilently) {
    auto* audio = AudioManager::Create(nullptr);
    ASSERT_NE(audio, nullptr);
    audio->PlaySound(S::Core_Shoot, 1.f);
    audio->PlayBallRoll();
    audio->StopBallRoll();
    audio->ToggleMusic();
    audio->ToggleMusic();
    // The effect took its turn in the ring even though there was nothing to play it on.
    EXPECT_EQ(audio->IndexAS(), 1);
}

TEST(AudioManagerNames, EveryValueHasItsEnumeratorName) {
    EXPECT_EQ(AudioManager::SoundName(S::Bonus_Fireball), "Bonus_Fireball");
    EXPECT_EQ(AudioManager::SoundName(S::Core_Shoot), "Core_Shoot");
    EXPECT_EQ(AudioManager::SoundName(S::Flow_Woosh), "Flow_Woosh");
    EXPECT_EQ(AudioManager::SoundName(S::UI_TapBtn), "UI_TapBtn");
    EXPECT_EQ(AudioManager::SoundName(S::ButterflyScore), "ButterflyScore");
    // Pins ButterflyScore as the last enumerator; a value added after it has to move kSoundCount
    // and this line together.
    EXPECT_EQ(static_cast<int>(S::ButterflyScore), AudioManager::kSoundCount - 1);
}

}  // namespace
}  // namespace pellix
