#pragma once
// A small deterministic synthesiser for the game's effects and music: oscillators with pitch
// sweeps and FM, shaped noise, a state-variable filter, a plate-like reverb. Everything is mono
// float at 44.1 kHz; the same recipe always gives the same samples.
#include <cstdint>
#include <string>
#include <vector>

namespace pellix::sound {

constexpr int kRate = 44100;
using Buffer = std::vector<float>;

float MidiToHz(float note);

// xorshift noise in [-1, 1]: the same seed gives the same hiss on every machine.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t NextU() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Next() { return static_cast<float>(NextU() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    float Unit() { return static_cast<float>(NextU() >> 8) * (1.0f / 16777216.0f); }
    int Range(int min, int max) {
        return max <= min ? min : min + static_cast<int>(NextU() % uint32_t(max - min));
    }
};

// Topology-preserving state-variable filter; cutoff may change every sample.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float lastCutoff = -1, lastQ = -1, a1 = 0, a2 = 0, a3 = 0, k = 0;  // coefficients cache
    struct Out {
        float low, band, high;
    };
    Out Run(float x, float cutoffHz, float q);
};

enum class Wave { Sine, Triangle, Saw, Square };

// One pitched note.
struct Tone {
    Wave wave = Wave::Sine;
    float freq = 440;       // Hz at the start
    float freqEnd = 0;      // Hz at the end of the sweep; 0: no sweep
    float sweepTime = 0;    // seconds of the (exponential) sweep; 0: the whole duration
    float duration = 0.3f;  // seconds, including the release
    float attack = 0.004f;  // linear rise
    float decay = 0;        // exponential decay time constant; 0: hold until release
    float release = 0.02f;  // linear fall at the end
    float gain = 0.5f;
    float fmRatio = 0;  // modulator frequency / carrier frequency; 0: no FM
    float fmIndex = 0;  // modulation index at the start
    float fmDecay = 0;  // index decay time constant; 0: constant index
    float vibratoHz = 0;
    float vibratoSemis = 0;
    float lowpass = 0;      // Hz; 0: no filter
    float detuneCents = 0;  // adds a second oscillator this far above, for a wider sound
    float tremoloHz = 0;    // amplitude flutter
    float tremoloDepth = 0;
};

// A burst of filtered noise.
struct Noise {
    float duration = 0.2f;
    float attack = 0.002f;
    float decay = 0;  // exponential decay time constant; 0: hold until release
    float release = 0.02f;
    float gain = 0.3f;
    float cutoff = 4000;  // band/low-pass centre at the start
    float cutoffEnd = 0;  // at the end (exponential sweep); 0: fixed
    float q = 0.7f;
    enum class Mode { Low, Band, High } mode = Mode::Band;
    float tremoloHz = 0;
    float tremoloDepth = 0;
    uint32_t seed = 1;
};

float Exp2(float x);
void AddTone(Buffer& out, float start, const Tone& t);
void AddNoise(Buffer& out, float start, const Noise& n);
// Wet/dry plate reverb; grows the buffer by `tail` seconds first so the tail is not cut.
void Reverb(Buffer& buf, float wet, float room = 0.8f, float damp = 0.4f, float tail = 0.6f);
// The same, but the tail wraps round to the start: for loops that must join without a click.
void ReverbLooped(Buffer& buf, float wet, float room, float damp);
void Normalize(Buffer& buf, float peak);
// Trims trailing near-silence and fades the last few milliseconds out.
void Finish(Buffer& buf, float fadeSeconds = 0.01f);
void SoftClip(Buffer& buf);

bool WriteWav(const std::string& path, const Buffer& buf);

}  // namespace pellix::sound
