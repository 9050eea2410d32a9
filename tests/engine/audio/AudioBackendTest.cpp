#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {
namespace {

TEST(RecordingAudioBackendTest, ChannelsFallSilentWhenTheirClipEnds) {
    RecordingAudioBackend b;
    b.lengths = {{"long", 3.f}};
    b.missing = {"gone"};
    EXPECT_EQ(b.AddChannels(2), 0);
    EXPECT_EQ(b.AddChannels(1), 2);
    AudioClip shortClip = b.LoadClip("short"), longClip = b.LoadClip("long");
    EXPECT_EQ(b.LoadClip("short"), shortClip);
    EXPECT_EQ(b.LoadClip("gone"), kNoClip);
    EXPECT_FLOAT_EQ(b.ClipLength(longClip), 3.f);
    EXPECT_FLOAT_EQ(b.ClipLength(shortClip), b.defaultLength);
    EXPECT_FLOAT_EQ(b.ClipLength(kNoClip), 0.f);

    b.Play(0, shortClip, 0.5f);
    b.Play(1, longClip, 0.5f);
    b.Play(7, longClip, 0.5f);  // no such channel
    b.Play(2, kNoClip, 0.5f);   // nothing to play
    EXPECT_EQ(b.calls.size(), 2u);
    b.Advance(1.5f);
    EXPECT_FALSE(b.IsPlaying(0));
    EXPECT_EQ(b.PlayingOn(1), "long");
    b.Play(1, shortClip, 1.f);  // cuts the long clip off
    EXPECT_EQ(b.PlayingOn(1), "short");
    b.Stop(1);
    EXPECT_FALSE(b.IsPlaying(1));
    EXPECT_EQ(b.calls.back().kind, RecordingAudioBackend::Call::Kind::Stop);
}

// The device backend on SDL's dummy driver (no sound card needed): real decoding of a generated
// clip, real channel state.
TEST(SdlAudioBackendTest, PlaysAGeneratedClipOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto b = SdlAudioBackend::Open(&error);
    if (!b) GTEST_SKIP() << "no SDL audio: " << error;
    ASSERT_FALSE(ResourceLocator::Sound("Core_Shoot").empty()) << "sound not generated";
    AudioClip shoot = b->LoadClip("Core_Shoot");
    AudioClip music = b->LoadClip("Music/Meadow");
    ASSERT_NE(shoot, kNoClip);
    ASSERT_NE(music, kNoClip);
    EXPECT_EQ(b->LoadClip("NoSuchClip"), kNoClip);
    EXPECT_EQ(b->LoadClip("../../etc/passwd"), kNoClip);
    EXPECT_GT(b->ClipLength(shoot), 0.05f);
    EXPECT_LT(b->ClipLength(shoot), 2.f);
    EXPECT_GT(b->ClipLength(music), 30.f);  // music loops run 30–60 s
    EXPECT_LT(b->ClipLength(music), 60.f);
    EXPECT_EQ(b->AddChannels(12), 0);
    EXPECT_EQ(b->ChannelCount(), 12);
    b->Play(11, music, 0.5f);
    EXPECT_TRUE(b->IsPlaying(11));
    b->Stop(11);
    EXPECT_FALSE(b->IsPlaying(11));
    b->Play(12, shoot, 1.f);  // out of range: ignored
    EXPECT_FALSE(b->IsPlaying(12));
}

// A RIFF/WAVE file: `frames` frames of a quiet square wave in PCM of the given layout.
std::vector<uint8_t> Wave(int rate, int channels, int bits, int frames) {
    std::vector<uint8_t> data;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const bool high = (f / 20) % 2 == 0;
            if (bits == 8) {
                data.push_back(high ? 160 : 96);
            } else {
                const int16_t v = high ? 4000 : -4000;
                data.push_back(uint8_t(v & 0xFF));
                data.push_back(uint8_t((v >> 8) & 0xFF));
            }
        }
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            w.push_back(uint8_t(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int k = 0; k < 4; ++k)
            w.push_back(uint8_t(t[k]));
    };
    tag("RIFF");
    u32(uint32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint16_t(channels * bits / 8));
    u16(uint16_t(bits));
    tag("data");
    u32(uint32_t(data.size()));
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

class SdlAudioFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        root = std::filesystem::path(::testing::TempDir()) /
               ("pellix_audio_files_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "sound");
        ResourceLocator::OverrideRoots(root.string(), root.string());
    }
    void TearDown() override {
        ResourceLocator::OverrideRoots("", "");
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(root / "sound" / (name + ".wav"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::path root;
};

// Clips in other rates and layouts are converted once on load and keep their length; broken
// files are refused without harm to the clips already loaded.
TEST_F(SdlAudioFilesTest, ConvertsClipsAndRefusesBrokenFiles) {
    Write("Mono22k", Wave(22050, 1, 16, 11025));    // 0.5 s
    Write("Stereo48k", Wave(48000, 2, 16, 12000));  // 0.25 s
    Write("Mono8bit", Wave(11025, 1, 8, 2205));     // 0.2 s
    Write("Blip", Wave(44100, 2, 16, 2205));        // 0.05 s
    Write("Text", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    Write("Empty", {});
    auto cut = Wave(44100, 2, 16, 44100);
    cut.resize(30);  // inside the format chunk
    Write("CutHeader", cut);
    std::string error;
    auto b = SdlAudioBackend::Open(&error);
    if (!b) GTEST_SKIP() << "no SDL audio: " << error;
    b->AddChannels(2);

    struct Case {
        const char* name;
        float seconds;
    };
    for (const Case& c :
         {Case{"Mono22k", 0.5f}, Case{"Stereo48k", 0.25f}, Case{"Mono8bit", 0.2f}}) {
        SCOPED_TRACE(c.name);
        AudioClip clip = b->LoadClip(c.name);
        ASSERT_NE(clip, kNoClip);
        EXPECT_NEAR(b->ClipLength(clip), c.seconds, 0.01f);
    }
    AudioClip blip = b->LoadClip("Blip");
    ASSERT_NE(blip, kNoClip);
    for (const char* bad : {"Text", "Empty", "CutHeader"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(b->LoadClip(bad), kNoClip);
    }
    EXPECT_EQ(b->LoadClip("Blip"), blip);

    // The device's callback plays the clip out and the channel falls silent by itself.
    b->Play(1, blip, 1.0f);
    EXPECT_TRUE(b->IsPlaying(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (b->IsPlaying(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(b->IsPlaying(1));
}

// Files with no whole frame of sound are refused, whatever conversion they would need (found by
// the WAV fuzzer: an empty data chunk came back as a null buffer that was copied from).
TEST(DecodeWavTest, FilesWithoutAWholeFrameAreRefused) {
    auto cutTo = [](std::vector<uint8_t> w, size_t dataBytes) {
        w.resize(44 + dataBytes);
        for (int k = 0; k < 4; ++k)
            w[40 + k] = uint8_t(dataBytes >> (8 * k));
        return w;
    };
    std::vector<uint8_t> adpcm = Wave(22050, 1, 16, 4);
    adpcm[20] = 2;  // the format tag
    std::vector<uint8_t> oversized = Wave(44100, 2, 16, 4);
    oversized[43] = 0x97;  // the data chunk's length, high byte
    struct Case {
        std::vector<uint8_t> file;
        int frequency, channels;
        bool ok;
    };
    const std::vector<Case> cases = {
        {cutTo(Wave(22050, 1, 8, 4), 0), 22050, 1, false},   // would be converted
        {cutTo(Wave(44100, 2, 16, 4), 0), 44100, 2, false},  // taken as it is
        {cutTo(Wave(44100, 2, 16, 4), 3), 44100, 2, false},  // less than one frame
        {cutTo(Wave(44100, 2, 16, 4), 4), 44100, 2, true},
        {Wave(22050, 1, 8, 4), 44100, 2, true},
        // Found by the fuzzer: a few bytes claiming MS ADPCM, or a data chunk claiming 2.5 GB,
        // made SDL ask for gigabytes; a very high rate resampled to nothing.
        {adpcm, 44100, 2, false},
        {oversized, 44100, 2, false},
        {Wave(1201698, 1, 8, 16), 44100, 2, false},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> samples;
        std::string error;
        const bool ok = DecodeWav(SDL_RWFromConstMem(c.file.data(), int(c.file.size())),
                                  c.frequency, c.channels, samples, &error);
        EXPECT_EQ(ok, c.ok) << c.file.size() << " bytes: " << error;
        EXPECT_EQ(error.empty(), c.ok) << error;
        EXPECT_EQ(samples.empty(), !c.ok);
    }
}

// With no usable device the game still gets a backend, a silent one.
TEST(OpenAudioOrSilentTest, FallsBackToSilenceWithoutADevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    auto b = OpenAudioOrSilent(&error);
    ASSERT_TRUE(b);
    EXPECT_NE(dynamic_cast<RecordingAudioBackend*>(b.get()), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(b->AddChannels(3), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace pellix::engine
