// The game's sound effects, one recipe per clip. All sit in C major so that effects that sound
// together (combo chimes over a chain pop, coins over a fanfare) agree with each other and with
// the music.
#include "Effects.h"

#include <cmath>
#include <functional>

namespace pellix::sound {
namespace {

// A soft glassy bell: FM with a non-integer ratio gives the metallic partials, quickly decaying.
void Bell(Buffer& b, float at, float note, float gain, float decay = 0.35f) {
    // Every length here scales with decay, so one argument sets the bell's size: the default 0.35
    // gives a duration of 1.4 and an fmDecay of 0.14, while the 0.12 that Sparkle passes gives
    // 0.48 and 0.048. The metallic part thus fades well before the body at any size.
    Tone t;
    t.freq = MidiToHz(note);
    t.duration = decay * 4.0f;
    t.attack = 0.002f;
    t.decay = decay;
    t.release = 0.05f;
    t.fmRatio = 3.5f;
    t.fmIndex = 2.2f;
    t.fmDecay = decay * 0.4f;
    t.gain = gain;
    AddTone(b, at, t);
    // Copied only after t is complete, so duration, attack, release and fmIndex carry over. The
    // first layer is already in the buffer and is not touched by the changes below.
    Tone shimmer = t;  // an octave-up sine for sparkle
    shimmer.freq *= 2.0f;
    // Zero ratio makes this layer the plain sine, though the copied fmIndex is still 2.2.
    shimmer.fmRatio = 0;
    shimmer.decay = decay * 0.5f;
    shimmer.gain = gain * 0.25f;
    AddTone(b, at, shimmer);
}

// A marimba-like pluck: sine with a short bright FM attack.
void Pluck(Buffer& b, float at, float note, float gain, float decay = 0.18f) {
    // The tail follows decay (0.18 gives 0.9, the 0.5 of Flow_Win3 gives 2.5), but fmDecay stays
    // at 0.02, so the bright strike is equally short on long and short notes.
    Tone t;
    t.freq = MidiToHz(note);
    t.duration = decay * 5.0f;
    t.attack = 0.002f;
    t.decay = decay;
    t.fmRatio = 4.0f;
    t.fmIndex = 1.6f;
    t.fmDecay = 0.02f;
    t.gain = gain;
    AddTone(b, at, t);
}

// A bubble pop: a sine whose pitch falls fast, with a tiny noise click on top.
void Pop(Buffer& b, float at, float from, float to, float gain, float length = 0.09f) {
    Tone t;
    t.freq = from;
    t.freqEnd = to;
    // The sweep ends before the tone does: at the default length of 0.09 it takes 0.054, and the
    // rest sits at the end pitch.
    t.sweepTime = length * 0.6f;
    t.duration = length;
    t.attack = 0.001f;
    t.decay = length * 0.35f;
    t.release = 0.01f;
    t.gain = gain;
    AddTone(b, at, t);
    Noise n;
    n.duration = 0.012f;
    n.decay = 0.003f;
    n.cutoff = 3500;
    n.q = 1.2f;
    n.gain = gain * 0.5f;
    // The seed comes from the start pitch, so a given pop gets the same click on every run while
    // pops at other pitches differ: 1400 gives 9803. Keep from non-negative, as converting a
    // negative float to an unsigned type is undefined.
    n.seed = static_cast<uint32_t>(from * 7 + 3);
    AddNoise(b, at, n);
}

// A rising pop ("bloop") as of a bubble blown out.
void Bloop(Buffer& b, float at, float from, float to, float gain, float length = 0.12f) {
    // The arguments decide the direction: UI_Close passes from above to for a falling sound, and
    // Core_Switch plays 600 to 900 and then 900 to 600.
    Tone t;
    t.freq = from;
    t.freqEnd = to;
    t.duration = length;
    t.attack = 0.003f;
    t.decay = length * 0.45f;
    t.release = 0.015f;
    t.gain = gain;
    t.wave = Wave::Sine;
    AddTone(b, at, t);
}

// A swell of filtered noise. from and to are filter cutoffs, not pitches: 400 to 3500 brightens,
// 6000 to 1200 darkens. Attack and release take 95% of the length, so there is hardly any steady
// part: 0.55 splits into 0.2475 up and 0.275 down. Callers pass different seeds so that their
// noise is not identical.
void Whoosh(Buffer& b, float at, float length, float from, float to, float gain, uint32_t seed) {
    Noise n;
    n.duration = length;
    n.attack = length * 0.45f;
    n.release = length * 0.5f;
    n.cutoff = from;
    n.cutoffEnd = to;
    n.q = 1.6f;
    n.gain = gain;
    n.seed = seed;
    AddNoise(b, at, n);
}

// A short tick in two layers: a triangle tone falling to 60% of its pitch (420 ends at 252) and an
// even shorter burst of high noise. The noise seed is fixed, so repeated clicks share the same
// burst and differ only by freq and gain.
void Click(Buffer& b, float at, float freq, float gain) {
    Tone t;
    t.freq = freq;
    t.freqEnd = freq * 0.6f;
    t.duration = 0.035f;
    t.attack = 0.0005f;
    t.decay = 0.008f;
    t.release = 0.005f;
    t.wave = Wave::Triangle;
    t.gain = gain;
    AddTone(b, at, t);
    Noise n;
    n.duration = 0.01f;
    n.decay = 0.002f;
    n.cutoff = 6000;
    n.mode = Noise::Mode::High;
    n.gain = gain * 0.4f;
    n.seed = 77;
    AddNoise(b, at, n);
}

// A warm brass-like note for fanfares: detuned saw through a lowpass.
void Brass(Buffer& b, float at, float note, float length, float gain, float glideTo = 0) {
    Tone t;
    t.wave = Wave::Saw;
    t.freq = MidiToHz(note);
    // Zero means no glide and is passed on as 0 instead of being converted, because MidiToHz(0)
    // would be a real, very low pitch. Note 0 can therefore not be a glide target.
    t.freqEnd = glideTo > 0 ? MidiToHz(glideTo) : 0;
    t.duration = length;
    t.attack = 0.02f;
    t.release = length * 0.4f;
    t.detuneCents = 9;
    t.lowpass = 1800;
    t.vibratoHz = 5.5f;
    t.vibratoSemis = 0.08f;
    t.gain = gain;
    AddTone(b, at, t);
}

// Scatters count short bells over length, with notes picked at random from a major pentatonic
// scale that starts on lowNote. The scale stays inside C major when lowNote is a C, F or G; the
// recipes use 84, 91 and 96, which are C, G and C. A count of 0 adds nothing.
void Sparkle(Buffer& b, float at, float length, int count, float lowNote, float gain,
             uint32_t seed) {
    // A local generator with a fixed seed makes the pattern repeatable. Each note draws time, step
    // and gain in that order, so adding or moving a draw changes every later note of the clip.
    Rng rng(seed);
    static constexpr int kPent[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < count; ++i) {
        // Even spacing plus a small random delay, so it doesn't sound mechanical. With length 0.3
        // and count 5 the base times are 0, 0.06, 0.12, 0.18 and 0.24; dividing by count keeps the
        // last one short of the full length.
        float when =
            at + length * static_cast<float>(i) / static_cast<float>(count) + 0.01f * rng.Unit();
        int step = rng.Range(0, 10);
        // The quotient picks the octave and the remainder the scale degree: step 7 gives 12 + 4,
        // so a lowNote of 84 becomes 100.
        float note = lowNote + 12.0f * static_cast<float>(step / 5) + kPent[step % 5];
        Bell(b, when, note, gain * (0.6f + 0.4f * rng.Unit()), 0.12f);
    }
}

// An explosion in two layers: a tone that drops from 130 to 38 in the first 0.35 and then stays
// low until 0.9, and low noise whose cutoff closes from 2500 to 200. The seed is fixed, so two
// booms differ only in gain.
void Boom(Buffer& b, float at, float gain) {
    Tone t;
    t.freq = 130;
    t.freqEnd = 38;
    t.sweepTime = 0.35f;
    t.duration = 0.9f;
    t.attack = 0.002f;
    t.decay = 0.25f;
    t.gain = gain;
    AddTone(b, at, t);
    Noise n;
    n.duration = 0.8f;
    n.decay = 0.18f;
    n.mode = Noise::Mode::Low;
    n.cutoff = 2500;
    n.cutoffEnd = 200;
    n.gain = gain * 0.9f;
    n.seed = 4242;
    AddNoise(b, at, n);
}

using Recipe = std::function<void(Buffer&)>;

// One row of the effect table: the name the clip is returned under and the function that mixes its
// layers into an empty buffer. Gains inside a recipe set the balance between its layers, since
// MakeEffects normalizes the finished clip.
struct Effect {
    const char* name;
    // Also sets the room: MakeEffects adds it to two more reverb parameters, so 0.05 gives 0.30
    // and 0.40 while 0.5 gives 0.75 and 0.85. A value of 0 skips the reverb.
    float reverb;  // wet amount
    Recipe make;
};

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid. Its order is the order of the clips from MakeEffects.
const std::vector<Effect>& Recipes() {
    static const std::vector<Effect> effects = {
        {"Bonus_Fireball", 0.25f,
         [](Buffer& b) {
             Whoosh(b, 0, 0.55f, 400, 3500, 0.9f, 11);
             Noise crackle;
             crackle.duration = 0.6f;
             crackle.mode = Noise::Mode::High;
             crackle.cutoff = 5000;
             crackle.tremoloHz = 31;
             crackle.tremoloDepth = 0.9f;
             crackle.attack = 0.1f;
             crackle.release = 0.3f;
             crackle.gain = 0.15f;
             // Starts slightly after the whoosh and outlasts it, ending at 0.65 against 0.55, so
             // the crackle is left as the tail.
             AddNoise(b, 0.05f, crackle);
             Pluck(b, 0.3f, 79, 0.25f);
         }},
        {"Bonus_RemoveColor", 0.35f,
         [](Buffer& b) {
             for (int i = 0; i < 6; ++i)
                 Bell(b, 0.05f * i, 96 - 3.0f * i, 0.22f, 0.18f);
             Whoosh(b, 0, 0.4f, 6000, 1200, 0.35f, 12);
             Bloop(b, 0.28f, 300, 900, 0.35f, 0.14f);
         }},
        {"Booster_Arrow", 0.15f,
         [](Buffer& b) {
             Tone zip;
             zip.wave = Wave::Triangle;
             zip.freq = 500;
             zip.freqEnd = 2200;
             zip.duration = 0.18f;
             zip.decay = 0.12f;
             zip.gain = 0.35f;
             AddTone(b, 0, zip);
             Whoosh(b, 0.02f, 0.3f, 2500, 800, 0.6f, 13);
             // Falls inside the whoosh, which runs from 0.02 to 0.32, and after the zip has ended
             // at 0.18.
             Click(b, 0.26f, 900, 0.3f);
         }},
        {"Booster_Bomb", 0.3f,
         [](Buffer& b) {
             Boom(b, 0, 0.9f);
             Sparkle(b, 0.08f, 0.3f, 5, 84, 0.12f, 14);
         }},
        {"Booster_Fireball", 0.2f,
         [](Buffer& b) {
             Whoosh(b, 0, 0.45f, 300, 2800, 1.0f, 15);
             Tone roar;
             roar.wave = Wave::Saw;
             roar.freq = 90;
             roar.freqEnd = 160;
             roar.duration = 0.45f;
             roar.attack = 0.05f;
             roar.release = 0.25f;
             roar.lowpass = 500;
             roar.gain = 0.25f;
             AddTone(b, 0, roar);
         }},
        {"Booster_Reverse", 0.25f,
         [](Buffer& b) {
             // a tape-rewind "woop woop"
             for (int i = 0; i < 2; ++i) {
                 // Each sweep lasts 0.16 and the next starts at 0.17, so the two stay separate.
                 // The second ends at 0.33, just before the rising bloop at 0.36.
                 Tone w;
                 w.wave = Wave::Triangle;
                 w.freq = 900;
                 w.freqEnd = 300;
                 w.duration = 0.16f;
                 w.attack = 0.01f;
                 w.release = 0.05f;
                 w.gain = 0.4f;
                 AddTone(b, 0.17f * i, w);
             }
             Bloop(b, 0.36f, 300, 1000, 0.35f, 0.14f);
         }},
        {"Booster_Freeze", 0.5f,
         [](Buffer& b) {
             // The remainder cycles the notes 91, 93, 95, 91, 93. Starts are only 0.04 apart while
             // each bell lasts 1.2, so they blur into one shimmering cluster.
             for (int i = 0; i < 5; ++i)
                 Bell(b, 0.04f * i, 91 + 2.0f * (i % 3), 0.18f, 0.3f);
             Noise air;
             air.duration = 0.7f;
             air.mode = Noise::Mode::High;
             air.cutoff = 7000;
             air.attack = 0.05f;
             air.release = 0.5f;
             air.gain = 0.12f;
             air.seed = 16;
             AddNoise(b, 0, air);
         }},
        {"Core_BubExplode", 0.1f, [](Buffer& b) { Pop(b, 0, 1400, 400, 0.7f, 0.1f); }},
        {"Core_BubInsert", 0.08f,
         [](Buffer& b) {
             Pop(b, 0, 700, 260, 0.7f, 0.08f);
             Click(b, 0, 1800, 0.2f);
         }},
        {"Core_ChainRmvd", 0.25f,
         [](Buffer& b) {
             // A rising C major arpeggio in equal steps of 0.06; the bell takes the fourth step,
             // on the C above.
             Pluck(b, 0.00f, 72, 0.4f);
             Pluck(b, 0.06f, 76, 0.4f);
             Pluck(b, 0.12f, 79, 0.4f);
             Bell(b, 0.18f, 84, 0.25f, 0.25f);
         }},
        // Combos climb the pentatonic scale and grow fuller, so the player hears the chain grow.
        {"Core_Combo1", 0.3f, [](Buffer& b) { Bell(b, 0, 76, 0.45f, 0.3f); }},
        {"Core_Combo2", 0.3f,
         [](Buffer& b) {
             Bell(b, 0, 79, 0.45f, 0.3f);
             Bell(b, 0.03f, 86, 0.15f, 0.2f);
         }},
        {"Core_Combo3", 0.3f,
         [](Buffer& b) {
             Bell(b, 0, 81, 0.42f, 0.32f);
             Bell(b, 0.04f, 88, 0.18f, 0.22f);
             // From here up the combos have a pluck one octave below the lead bell for body: 69
             // under 81, then 72 under 84 and 74 under 86.
             Pluck(b, 0, 69, 0.2f);
         }},
        {"Core_Combo4", 0.35f,
         [](Buffer& b) {
             Bell(b, 0, 84, 0.4f, 0.34f);
             Bell(b, 0.04f, 88, 0.2f, 0.24f);
             Bell(b, 0.08f, 91, 0.16f, 0.2f);
             Pluck(b, 0, 72, 0.22f);
         }},
        {"Core_Combo5", 0.4f,
         [](Buffer& b) {
             Bell(b, 0, 86, 0.36f, 0.4f);
             Bell(b, 0.03f, 91, 0.22f, 0.3f);
             Bell(b, 0.06f, 96, 0.18f, 0.25f);
             Pluck(b, 0, 74, 0.22f);
             Sparkle(b, 0.1f, 0.25f, 5, 91, 0.1f, 17);
         }},
        {"Core_Shoot", 0.05f,
         [](Buffer& b) {
             Tone thwip;
             thwip.freq = 320;
             thwip.freqEnd = 950;
             thwip.duration = 0.09f;
             thwip.decay = 0.04f;
             thwip.gain = 0.5f;
             AddTone(b, 0, thwip);
             // Lasts 0.12 against 0.09 for the tone, so a breath of air trails the shot.
             Whoosh(b, 0, 0.12f, 1500, 4500, 0.45f, 18);
         }},
        {"Core_Switch", 0.1f,
         [](Buffer& b) {
             Bloop(b, 0, 600, 900, 0.35f, 0.06f);
             Bloop(b, 0.07f, 900, 600, 0.35f, 0.06f);
             Click(b, 0.0f, 2200, 0.12f);
         }},
        {"Flow_Start", 0.35f,
         [](Buffer& b) {
             const float notes[] = {60, 64, 67, 72};
             for (int i = 0; i < 4; ++i)
                 Pluck(b, 0.09f * i, notes[i], 0.35f, 0.2f);
             // Four plucks at 0.09 apart put the next step at 0.36, so the bell completes the run
             // in time, an octave above the last pluck.
             Bell(b, 0.36f, 84, 0.25f, 0.4f);
         }},
        {"Flow_Start2", 0.45f,
         [](Buffer& b) {
             for (int i = 0; i < 10; ++i)
                 Bell(b, 0.035f * i, 72 + 2.0f * i, 0.16f, 0.2f);
             Bell(b, 0.36f, 96, 0.2f, 0.45f);
         }},
        {"Flow_Start3", 0.3f,
         [](Buffer& b) {
             // The four notes sound together, so each gets only 0.12; their gains add up to 0.48.
             for (float n : {60.0f, 64.0f, 67.0f, 72.0f})
                 Brass(b, 0, n, 0.35f, 0.12f);
             Pop(b, 0, 900, 300, 0.4f, 0.1f);
         }},
        {"Flow_Lose", 0.3f,
         [](Buffer& b) {
             // a soft "wah wah wah-ah", never harsh: the player should want another go
             Brass(b, 0.00f, 67, 0.32f, 0.3f);
             Brass(b, 0.34f, 66, 0.32f, 0.3f);
             Brass(b, 0.68f, 65, 0.7f, 0.3f, 62);
         }},
        {"Flow_Star", 0.4f,
         [](Buffer& b) {
             Bell(b, 0, 88, 0.4f, 0.35f);
             Bell(b, 0.05f, 95, 0.2f, 0.3f);
             Pop(b, 0, 600, 200, 0.35f, 0.1f);
             Sparkle(b, 0.08f, 0.25f, 4, 96, 0.08f, 19);
         }},
        {"Flow_WinMenu", 0.35f,
         [](Buffer& b) {
             const float notes[] = {72, 76, 79, 84, 79, 84};
             for (int i = 0; i < 6; ++i)
                 Pluck(b, 0.08f * i, notes[i], 0.3f);
         }},
        {"Flow_Win", 0.35f,
         [](Buffer& b) {
             Brass(b, 0.00f, 60, 0.14f, 0.2f);
             Brass(b, 0.15f, 64, 0.14f, 0.2f);
             Brass(b, 0.30f, 67, 0.14f, 0.2f);
             // The chord enters at 0.45, the next step after three single notes 0.15 apart. Each
             // of its notes is quieter than the 0.2 of the single ones because four of them add
             // up.
             for (float n : {60.0f, 64.0f, 67.0f, 72.0f})
                 Brass(b, 0.45f, n, 0.8f, 0.12f);
             Bell(b, 0.45f, 84, 0.25f, 0.5f);
         }},
        {"Flow_Win2", 0.3f,
         [](Buffer& b) {
             const float notes[] = {72, 74, 76, 79, 81, 84, 86, 88};
             for (int i = 0; i < 8; ++i)
                 Pluck(b, 0.05f * i, notes[i], 0.3f, 0.15f);
         }},
        {"Flow_Win3", 0.5f,
         [](Buffer& b) {
             // An F major seventh chord struck at once, with a long decay so that it still rings
             // under the sparkle.
             for (float n : {65.0f, 69.0f, 72.0f, 76.0f})
                 Pluck(b, 0, n, 0.22f, 0.5f);
             Sparkle(b, 0.05f, 0.6f, 9, 84, 0.1f, 20);
         }},
        {"Flow_Woosh", 0.15f, [](Buffer& b) { Whoosh(b, 0, 0.45f, 500, 4000, 0.9f, 21); }},
        {"UI_Close", 0.1f,
         [](Buffer& b) {
             Bloop(b, 0, 800, 500, 0.4f, 0.07f);
             // Starts at 0.06, before the first bloop ends at 0.07, so the two falling steps join
             // without a gap.
             Bloop(b, 0.06f, 600, 380, 0.35f, 0.08f);
         }},
        {"UI_Coins", 0.2f,
         [](Buffer& b) {
             Bell(b, 0, 95, 0.3f, 0.12f);
             Bell(b, 0.07f, 100, 0.3f, 0.18f);
         }},
        {"UI_Coins2", 0.25f,
         [](Buffer& b) {
             // The fixed seed keeps the slightly uneven timing the same on every run; the notes
             // simply alternate between 95 and 100.
             Rng rng(22);
             for (int i = 0; i < 7; ++i)
                 Bell(b, 0.06f * i + 0.01f * rng.Unit(), (i % 2) ? 100.0f : 95.0f, 0.22f, 0.12f);
         }},
        {"UI_LvlBtnReady", 0.4f,
         [](Buffer& b) {
             Bloop(b, 0, 400, 800, 0.3f, 0.1f);
             Bell(b, 0.06f, 84, 0.35f, 0.3f);
             Bell(b, 0.12f, 91, 0.2f, 0.3f);
         }},
        {"UI_Popup", 0.15f, [](Buffer& b) { Bloop(b, 0, 280, 720, 0.55f, 0.14f); }},
        {"UI_Purchase", 0.3f,
         [](Buffer& b) {
             Bell(b, 0, 95, 0.25f, 0.12f);
             Bell(b, 0.06f, 100, 0.25f, 0.15f);
             // The two bells use the notes of UI_Coins; the C major chord and the high bell then
             // arrive together at 0.14.
             for (float n : {72.0f, 76.0f, 79.0f})
                 Pluck(b, 0.14f, n, 0.22f, 0.3f);
             Bell(b, 0.14f, 91, 0.2f, 0.35f);
         }},
        {"UI_StarGift", 0.45f,
         [](Buffer& b) {
             const float notes[] = {72, 76, 79, 84, 88};
             for (int i = 0; i < 5; ++i)
                 Bell(b, 0.07f * i, notes[i], 0.25f, 0.3f);
             Sparkle(b, 0.3f, 0.4f, 7, 91, 0.08f, 23);
         }},
        {"UI_StarHit", 0.35f,
         [](Buffer& b) {
             Pop(b, 0, 1000, 300, 0.45f, 0.08f);
             Bell(b, 0, 91, 0.3f, 0.25f);
             Sparkle(b, 0.03f, 0.15f, 3, 96, 0.08f, 24);
         }},
        {"UI_TapBtn", 0.05f,
         [](Buffer& b) {
             Pop(b, 0, 1100, 700, 0.45f, 0.05f);
             Click(b, 0, 2400, 0.15f);
         }},
        {"UI_NewAnimal", 0.4f,
         [](Buffer& b) {
             const float notes[] = {67, 72, 76, 79, 84, 79, 84};
             for (int i = 0; i < 7; ++i)
                 Pluck(b, 0.09f * i, notes[i], 0.3f, 0.2f);
             // Seven plucks at 0.09 apart make 0.63 the next step, so the final bell lands on the
             // beat.
             Bell(b, 0.63f, 88, 0.25f, 0.45f);
         }},
        {"ButterflyRelease", 0.35f,
         [](Buffer& b) {
             Noise flutter;
             flutter.duration = 0.5f;
             flutter.cutoff = 2500;
             flutter.q = 1.0f;
             // At 18 Hz over half a second the noise pulses about nine times, which gives the wing
             // beats.
             flutter.tremoloHz = 18;
             flutter.tremoloDepth = 0.9f;
             flutter.attack = 0.05f;
             flutter.release = 0.3f;
             flutter.gain = 0.5f;
             flutter.seed = 25;
             AddNoise(b, 0, flutter);
             Bloop(b, 0.0f, 500, 1200, 0.3f, 0.3f);
             Bell(b, 0.25f, 88, 0.15f, 0.2f);
         }},
        {"ButterflyReached", 0.35f,
         [](Buffer& b) {
             Bell(b, 0, 84, 0.35f, 0.3f);
             Bell(b, 0.05f, 91, 0.15f, 0.25f);
         }},
        {"ButterflyScore", 0.35f,
         [](Buffer& b) {
             Bell(b, 0, 79, 0.3f, 0.25f);
             Bell(b, 0.09f, 86, 0.3f, 0.3f);
             Sparkle(b, 0.15f, 0.2f, 4, 91, 0.08f, 26);
         }},
        {"ButterflyRoll", 0.1f,
         [](Buffer& b) {
             // a ball rolling on a wooden track: low rumble with an uneven tick
             Noise rumble;
             rumble.duration = 1.6f;
             rumble.mode = Noise::Mode::Low;
             rumble.cutoff = 260;
             rumble.q = 1.5f;
             rumble.tremoloHz = 9;
             rumble.tremoloDepth = 0.6f;
             rumble.attack = 0.08f;
             rumble.release = 0.4f;
             rumble.gain = 1.6f;
             rumble.seed = 27;
             AddNoise(b, 0, rumble);
             // The remainder shifts the clicks by 0, 0.013 or 0.026, so the gaps run 0.113, 0.113,
             // 0.074 and repeat. The last click starts at 1.313 and is over before the rumble ends
             // at 1.6; change the count together with that duration.
             for (int i = 0; i < 14; ++i)
                 Click(b, 0.1f * i + 0.013f * (i % 3), 420, 0.06f);
         }},
    };
    return effects;
}

}  // namespace

// Renders the whole table, one clip per row and in its order. Recipes with random parts use fixed
// seeds or the noise default, and nothing is cached here, so each call does all the synthesis
// again.
std::vector<NamedClip> MakeEffects() {
    std::vector<NamedClip> out;
    for (const Effect& e : Recipes()) {
        // A new buffer for each effect, because recipes add to what is already there and would
        // otherwise mix into the previous clip.
        Buffer b;
        e.make(b);
        // Small effects get a small room; chimes and fanfares a larger one.
        if (e.reverb > 0) Reverb(b, e.reverb, 0.25f + e.reverb, 0.45f, 0.35f + e.reverb);
        // Comes after the reverb because the reverb changes the level; normalizing earlier would
        // leave the wet clips at uneven loudness.
        Normalize(b, 0.85f);
        Finish(b, 0.015f);
        // The buffer is moved to avoid copying the samples and must not be read after this.
        out.push_back({e.name, std::move(b)});
    }
    return out;
}

}  // namespace pellix::sound
