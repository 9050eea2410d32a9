/*
 * Turns board events into effect sounds. Both entry points, the one for a span and the reader that
 * keeps a cursor, pass one event at a time to PlayOne, which picks sounds and volumes from the
 * event's type and, for some types, its kind or value. Nothing is merged: two Blast events in one
 * read make two PlaySound calls.
 */
#include "boardview/BoardSoundReader.h"

#include "board/BallKinds.h"
#include "settings/AudioManager.h"

namespace pellix::boardview {

namespace {

using Sounds = AudioManager::Sounds;

// Steps 1 to 4 have a sound each. Any other number shares the last one: 5 and 9, but also 0 or a
// negative step.
Sounds ComboSound(int step) {
    switch (step) {
        case 1:
            return Sounds::Core_Combo1;
        case 2:
            return Sounds::Core_Combo2;
        case 3:
            return Sounds::Core_Combo3;
        case 4:
            return Sounds::Core_Combo4;
        default:
            return Sounds::Core_Combo5;
    }
}

// The meaning of e.value depends on the type: it is the combo step for ComboStep, and a variant to
// compare with 2 for IntroEnded.
void PlayOne(const BoardEvent& e, AudioManager& audio) {
    switch (e.type) {
        case BoardEventType::LevelStarted:
            audio.PlaySound(Sounds::Flow_Start, 0.6f);
            break;
        case BoardEventType::IntroEnded:
            audio.PlaySound(Sounds::Flow_Start3, 0.6f);
            if (e.value == 2) audio.PlaySound(Sounds::Flow_Woosh, 0.4f);
            break;
        case BoardEventType::ShotFired:
            audio.PlaySound(Sounds::Core_Shoot, 0.85f);
            // The fireball kinds sound on top of the plain shot, so such a shot makes two calls.
            if (e.kind == BallType::Fireball || e.kind == BallType::MegaFireball) {
                audio.PlaySound(Sounds::Booster_Fireball, 0.6f);
            }
            break;
        case BoardEventType::ShotMatched:
            audio.PlaySound(Sounds::Core_BubInsert, 0.25f);
            break;
        case BoardEventType::ChainStep:
            audio.PlaySound(Sounds::Core_ChainRmvd, 0.3f);
            break;
        case BoardEventType::ComboStep:
            audio.PlaySound(ComboSound(e.value), 0.2f);
            break;
        case BoardEventType::BonusTriggered: {
            // The ball kind's own entry decides whether a bonus is heard and with which sound, so
            // no kind is named here. The braces are needed because later case labels may not jump
            // past the initialisation of this reference.
            const BallKind& kind = KindOf(e.kind);
            if (kind.hasSound) audio.PlaySound(kind.sound, 0.6f);
            break;
        }
        case BoardEventType::ShotHit:
            if (e.kind == BallType::Arrow) {
                audio.PlaySound(Sounds::Booster_Arrow, 0.4f);
            } else if (e.kind == BallType::Electric) {
                audio.PlaySound(Sounds::Bonus_RemoveColor, 0.35f);
            } else {
                // Every kind but Arrow and Electric ends up here.
                audio.PlaySound(Sounds::Booster_Bomb, 0.6f);
            }
            break;
        case BoardEventType::Blast:
        case BoardEventType::Firework:
            audio.PlaySound(Sounds::Booster_Bomb, 0.6f);
            break;
        case BoardEventType::LevelLost:
            audio.PlaySound(Sounds::Flow_Lose, 0.6f);
            break;
        case BoardEventType::VictoryStarted:
            audio.PlaySound(Sounds::Flow_Win, 0.6f);
            break;
        case BoardEventType::VictoryDimmed:
            audio.PlaySound(Sounds::Flow_Start2, 0.6f);
            break;
        case BoardEventType::VictoryFireworks:
            audio.PlaySound(Sounds::Flow_Win2, 0.6f);
            break;
        case BoardEventType::ButterflyReleased:
            // Its roll lasts while any butterfly flies along a track.
            audio.PlayBallRoll();
            break;
        case BoardEventType::ButterflyFlight:
            // Ends the roll that ButterflyReleased started, before the flight's own two sounds.
            audio.StopBallRoll();
            audio.PlaySound(Sounds::ButterflyRelease, 0.6f);
            audio.PlaySound(Sounds::Flow_Start2, 0.6f);
            break;
        case BoardEventType::ButterflyAtCounter:
            audio.PlaySound(Sounds::ButterflyReached, 0.6f);
            break;
        case BoardEventType::ButterflyCounted:
            audio.PlaySound(Sounds::ButterflyScore, 0.6f);
            break;
        // Silent types are listed instead of caught by a default, so a compiler that checks enum
        // switches can report a newly added type.
        case BoardEventType::BallRemoved:
        case BoardEventType::Match:
        case BoardEventType::ChainReachedExit:
        case BoardEventType::LevelTracked:
        case BoardEventType::ShotLaunched:
        case BoardEventType::NoMatch:
        case BoardEventType::LevelWon:
        case BoardEventType::LevelFailed:
        case BoardEventType::LevelScored:
        case BoardEventType::OnboardingStep:
        case BoardEventType::StockBonusSpent:
        case BoardEventType::PointsGained:
        case BoardEventType::StarWon:
        case BoardEventType::Praise:
            break;
    }
}

}  // namespace

// Keeps no cursor, so passing the same events twice plays them twice.
void PlayBoardEventSounds(std::span<const BoardEvent> events, AudioManager& audio) {
    for (const BoardEvent& e : events)
        PlayOne(e, audio);
}

void BoardSoundReader::Read(const BoardEvents& events, AudioManager* audio) {
    events.ReadSince(cursor_, [audio](const BoardEvent& e) {
        // The null check sits inside the callback, so events are read even without an audio
        // manager. They are dropped, not saved up to play together once one exists.
        if (audio != nullptr) PlayOne(e, *audio);
    });
}

}  // namespace pellix::boardview
