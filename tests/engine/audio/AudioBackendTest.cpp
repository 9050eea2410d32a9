#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace pellix::engine
