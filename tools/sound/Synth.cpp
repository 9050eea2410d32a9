/*
 * Renders tones and noise sample by sample and adds them into a growing buffer, so sounds overlap
 * by being written to the same one. Each voice runs an oscillator or random source through an
 * optional filter and an envelope, with its state local to the call. Whole-buffer steps then add
 * reverb, set the level, trim the end and write 16-bit WAV data. Positions are seconds times
 * kRate, and oscillator phase is counted in cycles, not radians.
 */
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pellix::sound {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Smooths the step of a saw or square at its jump so high notes do not alias into a buzz.
float PolyBlep(float t, float dt) {
    // t is the phase in cycles and dt its advance per sample, so only the samples within one step
    // of the jump are changed. At t = 0 this returns -1, which moves a saw from -1 to 0, the
    // middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float Wrap(float p) {
    // Rounding down also handles negative phases, which FM can produce: -0.25 becomes 0.75.
    return p - std::floor(p);
}

float Osc(Wave w, float phase, float dt) {
    phase = Wrap(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Saw:
            return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        case Wave::Square: {
            float s = phase < 0.5f ? 1.0f : -1.0f;
            s += PolyBlep(phase, dt);
            // A square also jumps half a cycle later, in the other direction, hence the shifted
            // phase and the minus sign.
            s -= PolyBlep(Wrap(phase + 0.5f), dt);
            return s;
        }
    }
    return 0;
}

float Envelope(float t, float duration, float attack, float decay, float release) {
    float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    float d = decay > 0 ? std::exp(-std::max(0.0f, t - attack) / decay) : 1.0f;
    float r = release > 0 ? std::clamp((duration - t) / release, 0.0f, 1.0f) : 1.0f;
    return a * d * r;
}

void Reserve(Buffer& out, size_t end) {
    // Only ever grows, so a short sound added early in the buffer does not cut off what is already
    // there.
    if (out.size() < end) out.resize(end, 0.0f);
}

// Freeverb's layout: parallel damped combs into serial all-passes.
class Plate {
public:
    // For room within 0..1 the feedback stays between 0.7 and 0.98, below 1, so echoes die out;
    // room 0.75 gives 0.91. The delays are lengths in samples, all different so that the echoes do
    // not coincide.
    Plate(float room, float damp) : feedback_(0.7f + 0.28f * room), damp_(damp) {
        static constexpr std::array<int, 8> combs = {1116, 1188, 1277, 1356,
                                                     1422, 1491, 1557, 1617};
        static constexpr std::array<int, 4> passes = {556, 441, 341, 225};
        for (size_t i = 0; i < combs.size(); ++i)
            comb_[i].assign(combs[i], 0.0f);
        for (size_t i = 0; i < passes.size(); ++i)
            pass_[i].assign(passes[i], 0.0f);
    }
    float Run(float x) {
        float in = x * 0.015f;
        float sum = 0;
        for (size_t i = 0; i < comb_.size(); ++i) {
            auto& line = comb_[i];
            float y = line[combPos_[i]];
            // A low-pass inside the feedback path: each trip round the comb loses more treble, and
            // a higher damp loses it faster.
            store_[i] = y * (1.0f - damp_) + store_[i] * damp_;
            line[combPos_[i]] = in + store_[i] * feedback_;
            combPos_[i] = (combPos_[i] + 1) % line.size();
            sum += y;
        }
        for (size_t i = 0; i < pass_.size(); ++i) {
            auto& line = pass_[i];
            float b = line[passPos_[i]];
            // The all-pass spreads each echo in time while leaving the balance of frequencies as
            // it was.
            line[passPos_[i]] = sum + b * 0.5f;
            passPos_[i] = (passPos_[i] + 1) % line.size();
            sum = b - sum;
        }
        return sum * 3.0f;
    }

private:
    float feedback_, damp_;
    std::array<std::vector<float>, 8> comb_;
    std::array<float, 8> store_{};
    std::array<size_t, 8> combPos_{};
    std::array<std::vector<float>, 4> pass_;
    std::array<size_t, 4> passPos_{};
};

}  // namespace

float Exp2(float x) {
    return std::exp2(x);
}
float MidiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

Svf::Out Svf::Run(float x, float cutoffHz, float q) {
    // tan is costly, so the coefficients are recomputed only when a setting changes. The initial
    // -1 values make the first call compute them.
    if (cutoffHz != lastCutoff || q != lastQ) {
        lastCutoff = cutoffHz;
        lastQ = q;
        // Kept under half the sample rate, where the tan below would shoot off to infinity.
        float fc = std::clamp(cutoffHz, 20.0f, kRate * 0.45f);
        float g = std::tan(3.14159265f * fc / kRate);
        k = 1.0f / std::max(q, 0.05f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    // These two values are the filter's memory, so each voice needs its own Svf and must pass its
    // samples in order.
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
}

void AddTone(Buffer& out, float start, const Tone& t) {
    // A negative start is moved to 0, so the sound is played whole from the beginning of the
    // buffer.
    const size_t n0 = static_cast<size_t>(std::max(0.0f, start) * kRate);
    const size_t len = static_cast<size_t>(t.duration * kRate);
    Reserve(out, n0 + len);
    const float sweep = t.sweepTime > 0 ? t.sweepTime : t.duration;
    const float ratio = t.freqEnd > 0 ? t.freqEnd / t.freq : 1.0f;
    const float detune = std::exp2(t.detuneCents / 1200.0f);
    // The second oscillator starts out of step with the first, so a detuned pair does not begin as
    // one doubled wave.
    float phase = 0, phase2 = 0.37f, modPhase = 0;
    Svf filter;
    for (size_t i = 0; i < len; ++i) {
        float time = static_cast<float>(i) / kRate;
        float f = t.freq;
        // Equal times give equal pitch ratios: 150 to 45 Hz over 0.08 s passes about 82 Hz at 0.04
        // s. The min holds the final pitch after the sweep.
        if (t.freqEnd > 0) f *= std::pow(ratio, std::min(time / sweep, 1.0f));
        if (t.vibratoSemis != 0)
            f *= std::exp2(t.vibratoSemis / 12.0f * std::sin(kTwoPi * t.vibratoHz * time));
        float dt = f / kRate;
        float mod = 0;
        if (t.fmRatio > 0) {
            float index = t.fmIndex * (t.fmDecay > 0 ? std::exp(-time / t.fmDecay) : 1.0f);
            // The index is in radians, so dividing by kTwoPi turns it into the cycles that Osc
            // expects.
            mod = index * std::sin(kTwoPi * modPhase) / kTwoPi;
            modPhase = Wrap(modPhase + dt * t.fmRatio);
        }
        float s = Osc(t.wave, phase + mod, dt);
        // Phase is accumulated rather than computed from time, so a changing frequency bends the
        // wave without a jump.
        phase = Wrap(phase + dt);
        if (t.detuneCents != 0) {
            s = 0.5f * (s + Osc(t.wave, phase2 + mod, dt * detune));
            phase2 = Wrap(phase2 + dt * detune);
        }
        if (t.lowpass > 0) s = filter.Run(s, t.lowpass, 0.707f).low;
        float env = Envelope(time, t.duration, t.attack, t.decay, t.release);
        if (t.tremoloDepth > 0)
            env *= 1.0f - t.tremoloDepth * 0.5f * (1.0f + std::sin(kTwoPi * t.tremoloHz * time));
        out[n0 + i] += s * env * t.gain;
    }
}

void AddNoise(Buffer& out, float start, const Noise& n) {
    const size_t n0 = static_cast<size_t>(std::max(0.0f, start) * kRate);
    const size_t len = static_cast<size_t>(n.duration * kRate);
    Reserve(out, n0 + len);
    Rng rng(n.seed);
    Svf filter;
    const float ratio = n.cutoffEnd > 0 ? n.cutoffEnd / n.cutoff : 1.0f;
    for (size_t i = 0; i < len; ++i) {
        float time = static_cast<float>(i) / kRate;
        // Unlike a tone's sweep, this one always spans the whole duration.
        float fc = n.cutoff * (n.cutoffEnd > 0 ? std::pow(ratio, time / n.duration) : 1.0f);
        auto o = filter.Run(rng.Next(), fc, n.q);
        float s = n.mode == Noise::Mode::Low    ? o.low
                  : n.mode == Noise::Mode::Band ? o.band
                                                : o.high;
        float env = Envelope(time, n.duration, n.attack, n.decay, n.release);
        if (n.tremoloDepth > 0)
            env *= 1.0f - n.tremoloDepth * 0.5f * (1.0f + std::sin(kTwoPi * n.tremoloHz * time));
        out[n0 + i] += s * env * n.gain;
    }
}

void Reverb(Buffer& buf, float wet, float room, float damp, float tail) {
    buf.resize(buf.size() + static_cast<size_t>(tail * kRate), 0.0f);
    Plate plate(room, damp);
    for (float& x : buf)
        x += wet * plate.Run(x);
}

void ReverbLooped(Buffer& buf, float wet, float room, float damp) {
    Plate plate(room, damp);
    for (float x : buf)
        plate.Run(x);  // first pass: the loop's end fills the reverb
    // The same plate goes on with its echoes still ringing, so the start of the loop carries the
    // tail of its end.
    for (float& x : buf)
        x += wet * plate.Run(x);
}

void Normalize(Buffer& buf, float peak) {
    float m = 0;
    for (float x : buf)
        m = std::max(m, std::fabs(x));
    // Near-silence is returned unchanged, as scaling it would only blow up rounding noise.
    if (m < 1e-6f) return;
    float g = peak / m;
    for (float& x : buf)
        x *= g;
}

void SoftClip(Buffer& buf) {
    for (float& x : buf)
        x = std::tanh(x);
}

void Finish(Buffer& buf, float fadeSeconds) {
    // An entirely silent buffer ends up empty, and the fade below then does nothing.
    size_t end = buf.size();
    while (end > 0 && std::fabs(buf[end - 1]) < 2e-4f)
        --end;
    buf.resize(end);
    // The fade cannot exceed what is left. Over 4 samples the factors are 0.75, 0.5, 0.25 and 0,
    // so the sound ends exactly on zero.
    size_t fade = std::min(buf.size(), static_cast<size_t>(fadeSeconds * kRate));
    for (size_t i = 0; i < fade; ++i)
        buf[buf.size() - fade + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(fade);
}

bool WriteWav(const std::string& path, const Buffer& buf) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Bytes are written lowest first by hand, as WAV requires, whatever the machine's own byte
    // order.
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(buf.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte start: the header is 44 bytes, so 36 plus the data.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    std::vector<unsigned char> pcm(buf.size() * 2);
    for (size_t i = 0; i < buf.size(); ++i) {
        // Clamping first keeps a loud sample from wrapping round to the opposite sign in 16 bits.
        int v = static_cast<int>(std::lround(std::clamp(buf[i], -1.0f, 1.0f) * 32767.0f));
        pcm[2 * i] = static_cast<unsigned char>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    }
    std::fwrite(pcm.data(), 1, pcm.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace pellix::sound
