// The mixer's sums, sample for sample: volumes, clipping, clips ending mid-buffer, cut-offs, and
// requests longer than one mixing piece.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/audio/SdlAudioBackend.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// AddressSanitizer owns operator new; the count is only taken in plain builds.
#if !defined(__SANITIZE_ADDRESS__)
#define PELLIX_COUNT_ALLOCATIONS 1
[[gnu::noinline]] void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace pellix::engine {
namespace {

std::vector<int16_t> Constant(size_t n, int16_t v) {
    return std::vector<int16_t>(n, v);
}

std::vector<int16_t> MixOut(Mixer& m, size_t n) {
    std::vector<int16_t> out(n, 12345);  // garbage the mixer must overwrite
    m.Mix(out.data(), out.size());
    return out;
}

TEST(MixerTest, ChannelsAddAtTheirVolumesAndAreLimited) {
    struct Case {
        const char* name;
        int16_t a, b;
        float va, vb;
        int expected;
    };
    const Case cases[] = {
        {"one at full", 1000, 0, 1.0f, 0.0f, 1000},
        {"halves add", 1000, -3000, 0.5f, 0.5f, -1000},
        {"quarter", 8000, 0, 0.25f, 1.0f, 2000},
        {"loud is limited high", 30000, 30000, 1.0f, 1.0f, 32767},
        {"loud is limited low", -30000, -30000, 1.0f, 1.0f, -32767},
        {"volume above one is one", 1000, 0, 4.0f, 0.0f, 1000},
        {"negative volume is silence", 1000, 0, -1.0f, 0.0f, 0},
        {"no volume is silence", 1000, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer m;
        EXPECT_EQ(m.AddChannels(2), 0);
        auto a = Constant(64, c.a), b = Constant(64, c.b);
        m.Play(0, a.data(), a.size(), c.va);
        m.Play(1, b.data(), b.size(), c.vb);
        auto out = MixOut(m, 16);
        for (int16_t s : out)
            ASSERT_EQ(s, c.expected);
    }
}

TEST(MixerTest, ClipsEndMidBufferAndReplayCutsOff) {
    Mixer m;
    m.AddChannels(3);
    std::vector<int16_t> ramp(5000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(i % 30000);
    auto shortClip = Constant(10, 500);

    EXPECT_TRUE(MixOut(m, 8) == Constant(8, 0));  // nothing playing: silence
    m.Play(0, ramp.data(), ramp.size(), 1.0f);
    m.Play(1, shortClip.data(), shortClip.size(), 1.0f);
    EXPECT_TRUE(m.IsPlaying(0));
    EXPECT_TRUE(m.IsPlaying(1));
    EXPECT_FALSE(m.IsPlaying(2));

    // One request far longer than a mixing piece: the ramp runs on without a seam, the short clip
    // ends after its tenth sample and the rest is the ramp alone.
    auto out = MixOut(m, 4990);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], int(ramp[i]) + (i < 10 ? 500 : 0)) << "sample " << i;
    EXPECT_FALSE(m.IsPlaying(1));
    EXPECT_TRUE(m.IsPlaying(0));
    out = MixOut(m, 20);  // the ramp ends after ten more samples; silence follows
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < 10 ? ramp[4990 + i] : 0) << "sample " << i;
    EXPECT_FALSE(m.IsPlaying(0));

    // Playing again starts over from the first sample, cutting the channel's clip off; Stop
    // silences at once.
    m.Play(0, ramp.data(), ramp.size(), 1.0f);
    MixOut(m, 100);
    m.Play(0, shortClip.data(), shortClip.size(), 0.5f);
    EXPECT_EQ(MixOut(m, 1)[0], 250);
    m.Stop(0);
    EXPECT_FALSE(m.IsPlaying(0));
    EXPECT_EQ(MixOut(m, 1)[0], 0);

    // Unknown channels and empty clips play nothing.
    m.Play(3, ramp.data(), ramp.size(), 1.0f);
    m.Play(-1, ramp.data(), ramp.size(), 1.0f);
    m.Play(2, ramp.data(), 0, 1.0f);
    m.Stop(7);
    EXPECT_FALSE(m.IsPlaying(2));
    EXPECT_FALSE(m.IsPlaying(3));
    EXPECT_EQ(MixOut(m, 1)[0], 0);
    EXPECT_EQ(m.AddChannels(2), 3);
    EXPECT_EQ(m.ChannelCount(), 5);
}

// The busiest moment the game can have: its ten loudest effects started together at full volume.
// Their plain sum runs far past 16 bits; the limiter turns it down so not one sample is cut, keeps
// every sample's sign and never makes one louder than the plain sum, and is back at unity once
// the mix is quiet again.
TEST(MixerTest, TheTenLoudestEffectsAtOnceNeverClip) {
    struct Effect {
        std::string name;
        std::vector<int16_t> samples;
        int peak = 0;
    };
    std::vector<Effect> effects;
    const std::filesystem::path folder = std::filesystem::path(PELLIX_GENERATED_DIR) / "sound";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        Effect e{entry.path().stem().string(), {}, 0};
        // Music plays on its own at a lower level; the effects are what pile up.
        if (e.name.find("Music") != std::string::npos || e.name.find("music") != std::string::npos)
            continue;
        std::string error;
        ASSERT_TRUE(
            DecodeWav(SDL_RWFromFile(entry.path().c_str(), "rb"), 44100, 2, e.samples, &error))
            << e.name << ": " << error;
        for (int16_t s : e.samples)
            e.peak = std::max(e.peak, std::abs(int(s)));
        effects.push_back(std::move(e));
    }
    ASSERT_GE(effects.size(), 10u) << "the sound effects are generated into " << folder;
    std::sort(effects.begin(), effects.end(),
              [](const Effect& a, const Effect& b) { return a.peak > b.peak; });
    effects.resize(10);

    size_t longest = 0;
    for (const Effect& e : effects)
        longest = std::max(longest, e.samples.size());
    std::vector<int32_t> plain(longest, 0);
    for (const Effect& e : effects)
        for (size_t i = 0; i < e.samples.size(); ++i)
            plain[i] += e.samples[i];
    const int32_t plainPeak = *std::max_element(
        plain.begin(), plain.end(), [](int32_t a, int32_t b) { return std::abs(a) < std::abs(b); });
    ASSERT_GT(std::abs(plainPeak), 32767) << "these effects would not clip even unlimited";

    Mixer m;
    m.AddChannels(10);
    for (int c = 0; c < 10; ++c)
        m.Play(c, effects[c].samples.data(), effects[c].samples.size(), 1.0f);
    std::vector<int16_t> out(longest);
    float lowestGain = 1.0f;
    for (size_t at = 0; at < longest; at += 1024) {  // in device-sized pieces
        m.Mix(out.data() + at, std::min<size_t>(1024, longest - at));
        lowestGain = std::min(lowestGain, m.LimiterGain());
    }
    EXPECT_EQ(m.ClippedSamples(), 0u);
    for (size_t i = 0; i < longest; ++i) {
        ASSERT_LE(std::abs(int(out[i])), std::abs(plain[i])) << "sample " << i;
        if (std::abs(plain[i]) > 64) ASSERT_EQ(out[i] > 0, plain[i] > 0) << "sample " << i;
    }
    EXPECT_LT(lowestGain, 0.9f);
    // Clipping shows as flat tops: neighbouring samples of one channel pinned at the rail although
    // the sum under them differs.
    for (size_t i = 0; i + 2 < longest; ++i)
        ASSERT_FALSE(std::abs(int(out[i])) >= 32767 && std::abs(int(out[i + 2])) >= 32767 &&
                     plain[i] != plain[i + 2])
            << "flat top at sample " << i;

    // A second of quiet sound afterwards: the limiter lets go and the quiet clip plays as it is.
    auto quiet = Constant(88200, 1000);
    m.Play(0, quiet.data(), quiet.size(), 1.0f);
    std::vector<int16_t> tail(88200);
    m.Mix(tail.data(), tail.size());
    EXPECT_EQ(tail.back(), 1000);
    EXPECT_FLOAT_EQ(m.LimiterGain(), 1.0f);
}

// Mix runs on the audio thread, where an allocation can stall the sound.
TEST(MixerTest, MixingAllocatesNothing) {
#ifndef PELLIX_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs the plain allocator";
#endif
    Mixer m;
    m.AddChannels(12);
    auto clip = Constant(20000, 300);
    std::vector<int16_t> out(4096);
    counting = true;
    for (int c = 0; c < 12; ++c)
        m.Play(c, clip.data(), clip.size() - size_t(c) * 1000, 0.5f);
    for (int i = 0; i < 8; ++i)
        m.Mix(out.data(), out.size());
    m.Stop(3);
    m.Mix(out.data(), out.size());
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    // The counter itself sees an allocation.
    counting = true;
    ::operator delete(::operator new(16));
    counting = false;
    EXPECT_EQ(allocations.load(), 1);
}

}  // namespace
}  // namespace pellix::engine
