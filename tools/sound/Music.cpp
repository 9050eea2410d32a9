// Music loops from small recipes: a chord progression per section, a tempo, instruments for the
// melody, chords and bass, and a drum pattern. The melody is composed from the recipe's seed:
// strong beats take chord tones, the rest walk the scale, and a repeated section repeats its
// tune, so the loops sound written rather than random.
#include <algorithm>
#include <cmath>

#include "Effects.h"

namespace pellix::sound {
namespace {

using nlohmann::json;

// The result refers to static tables, so Key can keep a pointer to it for as long as it likes. An
// unknown name falls back to major. Each table has seven entries, and the composing code below
// relies on that wherever it writes 7 for an octave.
const std::vector<int>& ScaleSteps(const std::string& name) {
    static const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    static const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    static const std::vector<int> dorian = {0, 2, 3, 5, 7, 9, 10};
    static const std::vector<int> mixolydian = {0, 2, 4, 5, 7, 9, 10};
    if (name == "minor") return minor;
    if (name == "dorian") return dorian;
    if (name == "mixolydian") return mixolydian;
    return major;
}

struct Key {
    int root;
    const std::vector<int>* steps;
    // Semitones above the root of scale index i (which may be negative or past the octave).
    int Note(int i) const {
        // The division rounds down rather than towards zero, so idx stays within 0..n-1 for
        // negative i. With seven steps, i = -1 gives oct -1 and idx 6, which in major is root - 12
        // + 11, one semitone under the root. i = 9 gives oct 1 and idx 2, which is root + 16.
        int n = static_cast<int>(steps->size());
        int oct = (i >= 0) ? i / n : -((-i + n - 1) / n);
        int idx = i - oct * n;
        return root + 12 * oct + (*steps)[idx];
    }
};

// Instruments --------------------------------------------------------------------------------

void Play(Buffer& b, const std::string& instrument, float at, int note, float length, float gain) {
    // The Tone defaults matter here: bell, keys and pluck set no wave, so they stay sine carriers
    // shaped by FM.
    Tone t;
    t.freq = MidiToHz(static_cast<float>(note));
    if (instrument == "bell") {
        // The extra 0.6 s lets the bell ring over the notes that follow, and past the loop's end
        // on a late note; MakeMusic folds that part back.
        t.duration = std::max(length, 0.2f) + 0.6f;
        t.decay = 0.35f;
        t.fmRatio = 3.5f;
        t.fmIndex = 1.8f;
        t.fmDecay = 0.12f;
        t.release = 0.1f;
    } else if (instrument == "flute") {
        t.wave = Wave::Triangle;
        t.duration = length;
        t.attack = 0.04f;
        // Tying the release to the length keeps a short note from being all fade: a 0.1 s note
        // releases over 0.05 s.
        t.release = std::min(0.12f, length * 0.5f);
        t.vibratoHz = 5.0f;
        t.vibratoSemis = 0.1f;
        t.lowpass = 2600;
        gain *= 0.9f;
    } else if (instrument == "pad") {
        t.wave = Wave::Saw;
        t.duration = length;
        // Attack and release together take at most 70% of the length, so even a short chord
        // reaches full level. A 0.5 s chord rises for 0.15 s and falls for 0.2 s.
        t.attack = std::min(0.25f, length * 0.3f);
        t.release = std::min(0.3f, length * 0.4f);
        t.detuneCents = 12;
        t.lowpass = 1100;
        gain *= 0.55f;
    } else if (instrument == "keys") {
        // an electric-piano tine: FM ratio 1 with a bright, fast-fading index
        t.duration = length + 0.3f;
        t.decay = 0.5f;
        t.fmRatio = 1.0f;
        t.fmIndex = 1.4f;
        t.fmDecay = 0.15f;
        t.release = 0.2f;
    } else if (instrument == "bass") {
        t.wave = Wave::Triangle;
        t.duration = length;
        t.attack = 0.005f;
        t.decay = 0.5f;
        t.release = 0.05f;
        t.lowpass = 700;
        gain *= 1.3f;
    } else if (instrument == "synthbass") {
        t.wave = Wave::Saw;
        t.duration = length;
        t.decay = 0.25f;
        t.release = 0.04f;
        t.lowpass = 500;
    } else {  // "pluck": marimba-like
        // The requested length is ignored: a struck bar dies away by itself, however long the
        // written note is.
        t.duration = 0.9f;
        t.decay = 0.16f;
        t.fmRatio = 4.0f;
        t.fmIndex = 1.4f;
        t.fmDecay = 0.02f;
    }
    t.gain = gain;
    AddTone(b, at, t);
}

// The pitch drops from 150 to 45 Hz within 0.08 s and then holds at 45 Hz for the rest of the hit,
// because AddTone stops the sweep at its end.
void Kick(Buffer& b, float at, float gain) {
    Tone t;
    t.freq = 150;
    t.freqEnd = 45;
    t.sweepTime = 0.08f;
    t.duration = 0.3f;
    t.attack = 0.001f;
    t.decay = 0.09f;
    t.gain = gain;
    AddTone(b, at, t);
}

// Two layers: band-passed noise around 2 kHz for the rattle and a shorter sine for the drum's
// body. With no sweepTime the body glides from 200 to 150 Hz over its whole 0.12 s.
void Snare(Buffer& b, float at, float gain, uint32_t seed) {
    Noise n;
    n.duration = 0.2f;
    n.decay = 0.05f;
    n.cutoff = 2000;
    n.q = 0.6f;
    n.gain = gain;
    n.seed = seed;
    AddNoise(b, at, n);
    Tone body;
    body.freq = 200;
    body.freqEnd = 150;
    body.duration = 0.12f;
    body.decay = 0.04f;
    body.gain = gain * 0.5f;
    AddTone(b, at, body);
}

void Hat(Buffer& b, float at, float gain, uint32_t seed, float decay = 0.025f) {
    Noise n;
    // Four decay constants bring the envelope down to about 2%, so cutting the noise there is not
    // heard as a stop.
    n.duration = decay * 4;
    n.decay = decay;
    n.mode = Noise::Mode::High;
    n.cutoff = 7000;
    n.gain = gain;
    n.seed = seed;
    AddNoise(b, at, n);
}

void Rim(Buffer& b, float at, float gain) {
    Tone t;
    t.wave = Wave::Triangle;
    t.freq = 1700;
    t.duration = 0.04f;
    t.decay = 0.01f;
    t.gain = gain;
    AddTone(b, at, t);
}

// Composition ---------------------------------------------------------------------------------

struct Section {
    std::vector<int> chords;  // scale degree (0 = I) per bar
    int repeat = 1;
};

// Sixteenth-note onsets of one bar of melody, drawn from a few singable shapes.
std::vector<std::pair<int, int>> Rhythm(Rng& rng, float density) {
    static const std::vector<std::vector<std::pair<int, int>>> shapes = {
        {{0, 4}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},
        {{0, 6}, {6, 2}, {8, 4}, {12, 4}},
        {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
        {{0, 8}, {8, 4}, {12, 4}},
        {{2, 2}, {4, 4}, {8, 2}, {10, 6}},
        {{0, 3}, {3, 3}, {6, 2}, {8, 8}},
    };
    // Busier shapes come later in the list of a dense tune's choices.
    int pick = rng.Range(0, static_cast<int>(shapes.size()));
    // The pick is drawn first and then overridden, so a bar uses two random numbers either way. At
    // density 0.6 the calm shape comes up about half the time: 0.4 from this line and 0.1 from the
    // pick itself.
    if (rng.Unit() > density) pick = 3;  // a calm bar
    return shapes[pick];
}

// Searches the triad (degree, +2, +4 in scale indices) over five octaves. Candidates are tried
// from low to high and only a strictly smaller distance wins, so a tie goes to the lower note: for
// chord 0, around = 5 gives 4, and around = 3 gives 2 rather than 4.
int NearestChordTone(int chordDegree, int around) {
    int best = around, bestDist = 1000;
    for (int oct = -2; oct <= 2; ++oct)
        for (int k = 0; k < 3; ++k) {
            int idx = chordDegree + 2 * k + 7 * oct;
            int dist = std::abs(idx - around);
            if (dist < bestDist) {
                best = idx;
                bestDist = dist;
            }
        }
    return best;
}

}  // namespace

// Reads the recipe, writes each bar into four separate parts, then mixes, reverberates and levels
// them. Parsing errors and the range checks all end in the catch below. out.samples is assigned
// only on success, but out.name may already have changed when the result is false.
bool MakeMusic(const json& r, NamedClip& out, std::string* error) {
    try {
        out.name = r.at("name").get<std::string>();
        const float bpm = r.value("bpm", 100.0f);
        if (bpm < 40 || bpm > 220) throw std::runtime_error("bpm out of range");
        const float beat = 60.0f / bpm;
        // One sixteenth note, the time unit of everything below: at 100 bpm a beat is 0.6 s and a
        // step 0.15 s.
        const float step = beat / 4.0f;
        const float swing = r.value("swing", 0.0f);
        Key key{r.value("root", 60), &ScaleSteps(r.value("scale", std::string("major")))};
        Rng rng(r.value("seed", 1u));

        std::vector<Section> sections;
        for (const json& s : r.at("sections")) {
            Section sec;
            sec.chords = s.at("chords").get<std::vector<int>>();
            // A repeat of 0 or less still plays the section once.
            sec.repeat = std::clamp(s.value("repeat", 1), 1, 8);
            if (sec.chords.empty()) throw std::runtime_error("empty section");
            sections.push_back(std::move(sec));
        }
        const std::string melodyInst = r.value("melody", std::string("pluck"));
        const std::string chordInst = r.value("chords", std::string("pad"));
        const std::string chordRhythm = r.value("chordRhythm", std::string("hold"));
        const std::string bassInst = r.value("bass", std::string("bass"));
        const std::string bassPattern = r.value("bassPattern", std::string("root-fifth"));
        const std::string drums = r.value("drums", std::string("pop"));
        const float density = r.value("density", 0.6f);
        const int melodyOctave = r.value("melodyOctave", 1);

        // Swung sixteenths: every second one is late.
        auto at = [&](int bar, int sixteenth) {
            // Time is worked out from the bar number instead of being summed up, so rounding does
            // not build up over the loop. At 100 bpm with swing 0.2, bar 1 sixteenth 3 falls at 19
            // * 0.15 + 0.03 = 2.88 s.
            float t = (static_cast<float>(bar) * 16.0f + static_cast<float>(sixteenth)) * step;
            if (sixteenth % 2 == 1) t += swing * step;
            return t;
        };

        int totalBars = 0;
        for (const Section& s : sections)
            totalBars += static_cast<int>(s.chords.size()) * s.repeat;
        // Swing and ringing notes do not count towards the length. Two sections of four chords,
        // each played twice, make 16 bars, or 38.4 s at 100 bpm.
        const float loopSeconds = static_cast<float>(totalBars) * 16.0f * step;
        if (loopSeconds > 90.0f) throw std::runtime_error("loop longer than 90 s");

        // The parts stay apart until the mix so that each can have its own gain, and each may grow
        // past the loop's end.
        Buffer melody, harmony, bass, kit;
        // Counts on through repeats and sections, since it places every note in time.
        int bar = 0;
        // Carried over from bar to bar and through repeats, never reset, so each new phrase starts
        // near the note before it.
        int melodyPos = 7 * melodyOctave + 4;  // scale index of the tune's last note
        for (size_t si = 0; si < sections.size(); ++si) {
            const Section& sec = sections[si];
            // The tune of a section is fixed by its own seed, so each repeat sings it again.
            const uint32_t sectionSeed = rng.NextU();
            for (int rep = 0; rep < sec.repeat; ++rep) {
                // Every random choice in the tune draws from this one stream in order, so an added
                // or removed draw changes all the later notes of the section.
                Rng tune(sectionSeed);
                for (size_t ci = 0; ci < sec.chords.size(); ++ci, ++bar) {
                    const int degree = sec.chords[ci];
                    // True once per section, in the closing bar of its final repeat; earlier
                    // repeats play that bar as ordinary melody.
                    const bool last = rep == sec.repeat - 1 && ci + 1 == sec.chords.size();
                    // Chords.
                    for (int k = 0; k < 3; ++k) {
                        // Stacking every other scale step gives a triad that fits the key: degree
                        // 1 in major takes steps 1, 3 and 5, or 2, 5 and 9 semitones, a minor
                        // chord.
                        int note = key.Note(degree + 2 * k);
                        if (chordRhythm == "offbeat") {
                            for (int q = 0; q < 4; ++q)
                                Play(harmony, chordInst, at(bar, q * 4 + 2), note, step * 1.5f,
                                     0.09f);
                        } else if (chordRhythm == "quarters") {
                            for (int q = 0; q < 4; ++q)
                                Play(harmony, chordInst, at(bar, q * 4), note, beat * 0.9f, 0.08f);
                        } else {
                            Play(harmony, chordInst, at(bar, 0), note, 16 * step, 0.1f);
                        }
                    }
                    // Bass.
                    const int root = key.Note(degree) - 24;
                    // Four scale steps up, then two octaves down. With root 60 in major and chord
                    // 0, the bass root is 36 and this is 43.
                    const int fifth = key.Note(degree + 4) - 24;
                    if (bassPattern == "walking") {
                        // Root, third, fifth and sixth of the chord, one per beat: 36, 40, 43, 45
                        // for that same chord.
                        const int walk[4] = {key.Note(degree) - 24, key.Note(degree + 2) - 24,
                                             fifth, key.Note(degree + 5) - 24};
                        for (int q = 0; q < 4; ++q)
                            Play(bass, bassInst, at(bar, q * 4), walk[q], beat * 0.9f, 0.35f);
                    } else if (bassPattern == "pulse") {
                        for (int e = 0; e < 8; ++e)
                            Play(bass, bassInst, at(bar, e * 2), e == 6 ? fifth : root, step * 1.6f,
                                 e % 2 ? 0.22f : 0.3f);
                    } else {
                        // The default for any other pattern name: root on the first beat, fifth on
                        // the third, and a light root leading into the next bar.
                        Play(bass, bassInst, at(bar, 0), root, beat * 1.8f, 0.35f);
                        Play(bass, bassInst, at(bar, 8), fifth, beat * 1.3f, 0.3f);
                        Play(bass, bassInst, at(bar, 14), root, step * 1.5f, 0.22f);
                    }
                    // Melody.
                    if (last) {
                        // The section closes on one chord tone held for three beats, leaving the
                        // fourth as a breath.
                        int end = NearestChordTone(degree, melodyPos);
                        Play(melody, melodyInst, at(bar, 0), key.Note(end) + 12, 12 * step, 0.3f);
                        melodyPos = end;
                    } else {
                        for (auto [onset, len] : Rhythm(tune, density)) {
                            // Onsets divisible by 4 are the beats, which take chord tones; the
                            // others step from the previous note.
                            if (onset % 4 == 0) {
                                melodyPos = NearestChordTone(degree, melodyPos);
                            } else {
                                // The upper bound of Range is exclusive, so this draws -2..2. A 0
                                // becomes +1, so an off-beat step does not stand still and rising
                                // by one is twice as likely as any other move.
                                int move = tune.Range(-2, 3);
                                melodyPos += move == 0 ? 1 : move;
                            }
                            // Keep the tune in a comfortable octave and a half.
                            const int low = 7 * melodyOctave, high = 7 * melodyOctave + 10;
                            // For octave 1 the range is 7..17. A nudge of two undoes the largest
                            // step: from 17, a move of +2 gives 19, which comes back to 17.
                            if (melodyPos < low) melodyPos += 2;
                            if (melodyPos > high) melodyPos -= 2;
                            Play(melody, melodyInst, at(bar, onset), key.Note(melodyPos) + 12,
                                 static_cast<float>(len) * step * 0.95f, 0.28f);
                        }
                    }
                    // Drums.
                    uint32_t hs = static_cast<uint32_t>(bar * 131 + 7);
                    if (drums == "soft") {
                        Kick(kit, at(bar, 0), 0.5f);
                        Kick(kit, at(bar, 10), 0.35f);
                        Rim(kit, at(bar, 4), 0.12f);
                        Rim(kit, at(bar, 12), 0.12f);
                        // Only even sixteenths are hit, so swing leaves the hats alone; those on
                        // the beat are louder.
                        for (int s = 0; s < 16; s += 2)
                            Hat(kit, at(bar, s), s % 4 ? 0.05f : 0.08f, hs + s, 0.02f);
                    } else if (drums == "brush") {
                        Kick(kit, at(bar, 0), 0.4f);
                        Kick(kit, at(bar, 8), 0.3f);
                        for (int s = 0; s < 16; s += 4)
                            Hat(kit, at(bar, s + 2), 0.07f, hs + s, 0.06f);
                        Snare(kit, at(bar, 12), 0.12f, hs + 99);
                    } else {  // "pop"
                        Kick(kit, at(bar, 0), 0.6f);
                        Kick(kit, at(bar, 8), 0.55f);
                        if (bar % 2 == 1) Kick(kit, at(bar, 10), 0.4f);
                        Snare(kit, at(bar, 4), 0.3f, hs + 1);
                        Snare(kit, at(bar, 12), 0.3f, hs + 2);
                        for (int s = 0; s < 16; s += 2)
                            Hat(kit, at(bar, s), s % 4 ? 0.06f : 0.1f, hs + s);
                    }
                }
            }
        }

        // Mix, then fold anything that rings past the loop's end back to its start, so the loop
        // joins without a gap or a click.
        const size_t loopSamples = static_cast<size_t>(loopSeconds * kRate);
        Buffer mix(loopSamples, 0.0f);
        auto fold = [&](const Buffer& part, float gain) {
            // The modulo also copes with a part several loops long. With a loop of 100 samples,
            // sample 130 is added to sample 30.
            for (size_t i = 0; i < part.size(); ++i)
                mix[i % loopSamples] += part[i] * gain;
        };
        // Because the mix is levelled afterwards, only the balance between these four gains is
        // heard, not their overall size.
        fold(melody, r.value("melodyGain", 1.0f));
        fold(harmony, r.value("chordGain", 1.0f));
        fold(bass, r.value("bassGain", 1.0f));
        fold(kit, r.value("drumGain", 1.0f));
        // Runs before the level is measured, so the energy the reverb adds is counted.
        ReverbLooped(mix, r.value("reverb", 0.25f), 0.75f, 0.5f);
        // Same loudness for every track, whatever its instruments: the playlist goes from one to
        // the next at one volume.
        double energy = 0;
        for (float x : mix)
            energy += double(x) * x;
        const float rms = static_cast<float>(std::sqrt(energy / double(mix.size())));
        // A silent mix is left alone rather than divided by almost zero. Otherwise the RMS becomes
        // 0.2: a mix at 0.1 is doubled.
        if (rms > 1e-6f)
            for (float& x : mix)
                x *= 0.2f / rms;
        // Must follow the gain, which can push peaks beyond full scale; this bends them back
        // within -1..1.
        SoftClip(mix);
        out.samples = std::move(mix);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace pellix::sound
