#pragma once
// The one sound player of the whole app: short effects on a ring of channels, a music playlist
// that plays track after track with a second of silence between them, and the rolling sound of
// freed butterfly balls. Made once with the first scene and kept for the life of the app; the
// player's sound and music switches live in the preference store ("nosound", "nomusic": present
// means off) and in StaticData::hasSound / hasMusic.
//
//   AudioManager::Create(engine::SdlAudioBackend::Open());   // the first scene, once
//   AudioManager::instance->PlaySound(AudioManager::Sounds::Core_Shoot, 0.85f);
//
// A behaviour kept across scene loads: a copy made by a later scene removes itself, and the
// next-track timer runs in frame time in Update.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/SingleInstance.h"

namespace pellix {

class AudioManager : public engine::ProcessInstance<AudioManager> {
public:
    // Values are fixed: callers and designer records store them as integers.
    enum class Sounds : int {
        Bonus_Fireball = 0,
        Bonus_RemoveColor = 1,
        Booster_Arrow = 2,
        Booster_Bomb = 3,
        Booster_Fireball = 4,
        Booster_Reverse = 5,
        Booster_Freeze = 6,
        Core_BubExplode = 7,
        Core_BubInsert = 8,
        Core_ChainRmvd = 9,
        Core_Combo1 = 10,
        Core_Combo2 = 11,
        Core_Combo3 = 12,
        Core_Combo4 = 13,
        Core_Combo5 = 14,
        Core_Shoot = 15,
        Core_Switch = 16,
        Flow_Start = 17,
        Flow_Start2 = 18,
        Flow_Start3 = 19,
        Flow_Lose = 20,
        Flow_Star = 21,
        Flow_WinMenu = 22,
        Flow_Win = 23,
        Flow_Win2 = 24,
        Flow_Win3 = 25,
        Flow_Woosh = 26,
        UI_Close = 27,
        UI_Coins = 28,
        UI_Coins2 = 29,
        UI_LvlBtnReady = 30,
        UI_Popup = 31,
        UI_Purchase = 32,
        UI_StarGift = 33,
        UI_StarHit = 34,
        UI_TapBtn = 35,
        UI_NewAnimal = 36,
        ButterflyRelease = 37,
        ButterflyReached = 38,
        ButterflyScore = 39,
    };
    static constexpr int kSoundCount = 40;
    static constexpr int AScount = 10;  // effects that can sound at once
    static constexpr float kMusicVolume = 0.5f;
    static constexpr float kRollVolume = 0.5f;
    static constexpr float kTrackGap = 1.0f;  // seconds of silence between two tracks
    static constexpr std::string_view kRollClip = "ButterflyRoll";

    // `backend` null plays silently (a recording backend); `musicClips` are the clip names of
    // the playlist, in playing order.
    explicit AudioManager(std::unique_ptr<engine::AudioBackend> backend = nullptr,
                          std::vector<std::string> musicClips = DefaultPlaylist());

    // Makes the "AudioManager" object in the active scene and returns the single player: the new
    // one, or the one that already exists (the new backend is then dropped).
    static AudioManager* Create(std::unique_ptr<engine::AudioBackend> backend,
                                std::vector<std::string> musicClips = DefaultPlaylist());

    // Start-up: the channels, the switches, the effect table, then the music from a random track.
    void Awake() override;
    void Update() override;

    // Plays an effect at a volume in [0, 1] on the next channel of the ring, cutting off the
    // oldest effect. Nothing when sound is off or the effect has no clip.
    void PlaySound(Sounds sound, float volume);
    // One more / one less butterfly ball rolling; the roll sound ends when the last one stops.
    void PlayBallRoll();
    void StopBallRoll();
    void ToggleSound();
    void ToggleMusic();
    // Plays the next track of the playlist now and schedules the one after it.
    void PlayMusic();
    // Counts the next-track timer down by `deltaTime` seconds (Update passes the frame time).
    void Tick(float deltaTime);

    // The clip name of each effect (its enumerator's name).
    static std::string_view SoundName(Sounds sound);
    static const std::vector<std::string>& DefaultPlaylist();

    int IndexAS() const { return indexAS; }
    int MusicIdx() const { return musicIdx; }
    int BallsRolling() const { return ballsRolling; }
    bool NextTrackPending() const { return co.pending; }
    float NextTrackIn() const { return co.remaining; }
    int EffectChannel(int i) const { return AS[i]; }
    int MusicChannel() const { return ASMusic; }
    int RollChannel() const { return ballRollAS; }
    engine::AudioBackend& Backend() { return *backend_; }

private:
    void CancelNextTrack() { co = {}; }

    std::unique_ptr<engine::AudioBackend> backend_;
    std::array<int, AScount> AS{};  // backend channel ids of the effect ring
    int indexAS = 0;                // the ring channel the next effect uses
    int ASMusic = -1;
    int ballRollAS = -1;
    std::array<engine::AudioClip, kSoundCount> sounds{};  // kNoClip where the effect has none
    std::vector<std::string> musicClipNames;
    std::vector<engine::AudioClip> musicClips;
    int musicIdx = 0;  // the track PlayMusic plays next
    engine::AudioClip ButterflyRoll = engine::kNoClip;
    int ballsRolling = 0;
    // The pending start of the next track, counted down in frame time.
    struct NextTrackTimer {
        bool pending = false;
        float remaining = 0;
    } co;
};

}  // namespace pellix
