/*
 * Plays effects, music and the rolling sound through one audio backend, each on channels of its
 * own so that they do not cut each other off. Awake must run first: it reserves the channels,
 * reads the saved switches and loads the clips that the other methods use by index. Music keeps
 * itself going, as PlayMusic sets a timer, Update counts it down through Tick, and Tick calls
 * PlayMusic again.
 */
#include "settings/AudioManager.h"

#include <algorithm>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/PreferenceStore.h"
#include "engine/scene/GameObject.h"
#include "settings/StaticData.h"

namespace pellix {
namespace {

constexpr std::string_view kNoSoundKey = "nosound";
constexpr std::string_view kNoMusicKey = "nomusic";

// Indexed by the value of Sounds, so the order must match the enum: entry 15 is Core_Shoot. The
// names are also the clip names loaded in Awake.
constexpr std::array<std::string_view, AudioManager::kSoundCount> kSoundNames = {
    "Bonus_Fireball",   "Bonus_RemoveColor", "Booster_Arrow",    "Booster_Bomb",
    "Booster_Fireball", "Booster_Reverse",   "Booster_Freeze",   "Core_BubExplode",
    "Core_BubInsert",   "Core_ChainRmvd",    "Core_Combo1",      "Core_Combo2",
    "Core_Combo3",      "Core_Combo4",       "Core_Combo5",      "Core_Shoot",
    "Core_Switch",      "Flow_Start",        "Flow_Start2",      "Flow_Start3",
    "Flow_Lose",        "Flow_Star",         "Flow_WinMenu",     "Flow_Win",
    "Flow_Win2",        "Flow_Win3",         "Flow_Woosh",       "UI_Close",
    "UI_Coins",         "UI_Coins2",         "UI_LvlBtnReady",   "UI_Popup",
    "UI_Purchase",      "UI_StarGift",       "UI_StarHit",       "UI_TapBtn",
    "UI_NewAnimal",     "ButterflyRelease",  "ButterflyReached", "ButterflyScore",
};

}  // namespace

std::string_view AudioManager::SoundName(Sounds sound) {
    // Sounds can be cast from stored integers, so a value outside the table gives an empty name
    // instead of a read past its end.
    int i = static_cast<int>(sound);
    return (i >= 0 && i < kSoundCount) ? kSoundNames[i] : std::string_view();
}

const std::vector<std::string>& AudioManager::DefaultPlaylist() {
    static const std::vector<std::string> tracks = {"Music/Meadow", "Music/Breeze",
                                                    "Music/Starlight"};
    return tracks;
}

AudioManager::AudioManager(std::unique_ptr<engine::AudioBackend> backend,
                           std::vector<std::string> clips)
    : backend_(backend ? std::move(backend) : std::make_unique<engine::RecordingAudioBackend>()),
      musicClipNames(std::move(clips)) {}

AudioManager* AudioManager::Create(std::unique_ptr<engine::AudioBackend> backend,
                                   std::vector<std::string> musicClips) {
    if (instance) return instance;
    engine::GameObject* go = engine::GameObject::Create("AudioManager");
    go->AddComponent<AudioManager>(std::move(backend), std::move(musicClips));
    return instance;
}

void AudioManager::Awake() {
    // One block of 12 consecutive channels: if the first is 0, effects get 0 to 9, music 10 and
    // the roll 11.
    int first = backend_->AddChannels(AScount + 2);
    for (int i = 0; i < AScount; ++i)
        AS[i] = first + i;
    ASMusic = first + AScount;
    ballRollAS = first + AScount + 1;

    auto& prefs = engine::Preferences::Get();
    // The switches are read before the PlayMusic call below, which stays silent when music is off.
    StaticData::hasSound = !prefs.HasKey(kNoSoundKey);
    StaticData::hasMusic = !prefs.HasKey(kNoMusicKey);

    for (int i = 0; i < kSoundCount; ++i)
        sounds[i] = backend_->LoadClip(kSoundNames[i]);
    ButterflyRoll = backend_->LoadClip(kRollClip);
    musicClips.clear();
    for (const std::string& name : musicClipNames)
        musicClips.push_back(backend_->LoadClip(name));

    if (!musicClips.empty())
        musicIdx = engine::Random::Range(0, static_cast<int>(musicClips.size()));
    PlayMusic();
}

void AudioManager::Update() {
    Tick(engine::Time::deltaTime());
}

void AudioManager::PlaySound(Sounds sound, float volume) {
    if (!StaticData::hasSound) return;
    int i = static_cast<int>(sound);
    // A skipped effect returns before the ring moves on, so it uses up no channel.
    if (i < 0 || i >= kSoundCount || sounds[i] == engine::kNoClip) return;
    backend_->Play(AS[indexAS], sounds[i], std::clamp(volume, 0.0f, 1.0f));
    // Wraps from 9 to 0, so the eleventh effect takes the channel of the first.
    indexAS = (indexAS + 1) % AScount;
}

void AudioManager::PlayMusic() {
    if (!StaticData::hasMusic || musicClips.empty()) return;
    CancelNextTrack();
    engine::AudioClip clip = musicClips[musicIdx];
    backend_->Play(ASMusic, clip, kMusicVolume);
    // Moved on at the start of a track, so musicIdx already names the following one; with three
    // tracks, 2 wraps to 0.
    musicIdx = (musicIdx + 1) % static_cast<int>(musicClips.size());
    co.pending = true;
    // Counted from the track's start: a 90 second clip is followed by the next after 91 seconds.
    co.remaining = backend_->ClipLength(clip) + kTrackGap;
}

void AudioManager::Tick(float deltaTime) {
    if (!co.pending) return;
    co.remaining -= deltaTime;
    if (co.remaining <= 0) PlayMusic();
}

void AudioManager::ToggleMusic() {
    auto& prefs = engine::Preferences::Get();
    if (StaticData::hasMusic) {
        StaticData::hasMusic = false;
        prefs.SetInt(kNoMusicKey, 1);
        // Without this the timer would run out and Tick would call PlayMusic in vain every frame.
        CancelNextTrack();
        backend_->Stop(ASMusic);
    } else {
        prefs.DeleteKey(kNoMusicKey);
        // Must be true before PlayMusic, which otherwise returns at once. Playback goes on with
        // the next track, not the one that was stopped.
        StaticData::hasMusic = true;
        PlayMusic();
    }
}

void AudioManager::ToggleSound() {
    auto& prefs = engine::Preferences::Get();
    if (StaticData::hasSound) {
        prefs.SetInt(kNoSoundKey, 1);
    } else {
        prefs.DeleteKey(kNoSoundKey);
    }
    StaticData::hasSound = !StaticData::hasSound;
}

void AudioManager::PlayBallRoll() {
    // Counted even when sound is off, so that each later stop still finds its start. A further
    // ball leaves a roll that is already playing alone.
    ++ballsRolling;
    if (StaticData::hasSound && !backend_->IsPlaying(ballRollAS))
        backend_->Play(ballRollAS, ButterflyRoll, kRollVolume);
}

void AudioManager::StopBallRoll() {
    // A stop without a matching start must not push the count below zero: the roll would then
    // never stop again (the count would pass 1 → 0 one stop too late).
    if (ballsRolling <= 0) return;
    // With two balls rolling, the first stop leaves 1 and the sound goes on; the second reaches 0
    // and ends it.
    if (--ballsRolling == 0) backend_->Stop(ballRollAS);
}

}  // namespace pellix
