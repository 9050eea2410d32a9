// After a build, every clip AudioManager asks for and every picture the screens name exists in the
// generated folder, at both densities, with the 2x picture exactly twice the 1x size.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "engine/resources/ResourceLocator.h"
#include "settings/AudioManager.h"

namespace pellix {
namespace {

using engine::ResourceLocator;

// Names are relative and carry no extension or density, which the locator adds. The list is kept
// by hand, so a new picture is checked only once it is added here.
const char* const kPictures[] = {
    "Balls/Red",       "Balls/Blue",        "Balls/Green",      "Balls/Yellow",
    "Balls/Purple",    "Balls/Orange",      "Balls/RedBase",    "Balls/BlueBase",
    "Balls/GreenBase", "Balls/YellowBase",  "Balls/PurpleBase", "Balls/OrangeBase",
    "Balls/Shadow",    "Balls/InnerShadow", "Balls/Shine",      "Buttons/Green",
    "Buttons/Orange",  "Buttons/Blue",      "Buttons/Red",      "Panels/Popup",
    "Panels/TopBar",   "Panels/BottomBar",  "Icons/Coin",       "Icons/Heart",
    "Icons/Star",      "Icons/StarEmpty",   "Items/Bonus1",     "Items/Bonus2",
    "Items/Bonus3",    "Boosters/Tnt",      "Boosters/Paint",   "Boosters/Bomb",
    "Backgrounds/0",   "Backgrounds/1",     "Backgrounds/2",    "Backgrounds/3",
};

// Width and height from a PNG's header; {0, 0} when the file is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the two sizes: an 8-byte signature, 8 bytes of chunk length and
    // type, then width and height of 4 bytes each.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
    if (h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores numbers with the high byte first, so 00 00 01 00 reads as 256. The cast comes
    // before the shift because a plain byte would become a signed int, which shifting by 24 can
    // overflow.
    auto be = [&](int o) {
        return uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 |
               uint32_t(h[o + 3]);
    };
    return {be(16), be(20)};
}

// Seconds of 16-bit mono PCM in a WAV the generator wrote; negative when the header is not that.
double WavSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The plain 44-byte layout, with the samples right after the format chunk. A file with other
    // chunks in between would have its length read from the wrong place.
    unsigned char h[44] = {};
    // An empty path or a short file fails here too, and the -1 then fails the callers' lower
    // limits.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return -1;
    auto le32 = [&](int o) {
        return uint32_t(h[o]) | uint32_t(h[o + 1]) << 8 | uint32_t(h[o + 2]) << 16 |
               uint32_t(h[o + 3]) << 24;
    };
    auto le16 = [&](int o) { return uint32_t(h[o]) | uint32_t(h[o + 1]) << 8; };
    // Format 1 is uncompressed PCM; the other two checks are for one channel and 16 bits per
    // sample.
    if (std::string(reinterpret_cast<char*>(h), 4) != "RIFF" || le16(20) != 1 || le16(22) != 1 ||
        le16(34) != 16)
        return -1;
    // Data bytes / 2 bytes per sample / samples per second: 88200 bytes at 44100 Hz give 1 s.
    return double(le32(40)) / 2.0 / double(le32(24));
}

TEST(GeneratedAssetsTest, EverySoundValueHasAClip) {
    for (int i = 0; i < AudioManager::kSoundCount; ++i) {
        auto name = AudioManager::SoundName(static_cast<AudioManager::Sounds>(i));
        // A value without a name stops the test, since there would be no clip to look up.
        ASSERT_FALSE(name.empty()) << i;
        std::string path = ResourceLocator::Sound(name);
        ASSERT_FALSE(path.empty()) << name;
        double seconds = WavSeconds(path);
        EXPECT_GT(seconds, 0.05) << name;  // effects are short: a tap, not a tune
        EXPECT_LT(seconds, 4.0) << name;
    }
    // The roll clip is named by its own constant, so it is looked up apart from the loop over the
    // sound values.
    EXPECT_FALSE(ResourceLocator::Sound(AudioManager::kRollClip).empty());
    EXPECT_GE(AudioManager::DefaultPlaylist().size(), 3u);
    for (const std::string& track : AudioManager::DefaultPlaylist()) {
        double seconds = WavSeconds(ResourceLocator::Sound(track));
        EXPECT_GE(seconds, 30.0) << track;
        EXPECT_LE(seconds, 60.0) << track;
    }
}

TEST(GeneratedAssetsTest, EveryPictureExistsAtBothDensities) {
    for (const char* name : kPictures) {
        std::string one = ResourceLocator::Picture(name, 1);
        std::string two = ResourceLocator::Picture(name, 2);
        ASSERT_FALSE(one.empty()) << name;
        // Equal paths mean that the 2x request was answered with the 1x file.
        ASSERT_NE(one, two) << name << ": no 2x picture";
        auto s1 = PngSize(one);
        auto s2 = PngSize(two);
        // Needed for the checks below to mean anything: two unreadable files would both give {0,
        // 0}, and 0 is twice 0.
        EXPECT_GT(s1.first, 0u) << one;
        EXPECT_EQ(s2.first, 2 * s1.first) << name;
        EXPECT_EQ(s2.second, 2 * s1.second) << name;
    }
}

TEST(ResourceLocatorTest, RejectsNamesThatLeaveTheResourceFolders) {
    // Covers the empty name, absolute and drive paths, dot segments, doubled and trailing slashes,
    // a backslash and a line break.
    for (const char* bad : {"", "/etc/passwd", "../secret", "Balls/../../x", "Balls//Red",
                            "Balls/Red/", "a\\b", "Balls/Red\n", "./Balls", "C:x"}) {
        EXPECT_FALSE(ResourceLocator::IsValidName(bad)) << bad;
        // The lookup itself must refuse the name as well, so a caller that skips IsValidName still
        // gets an empty path.
        EXPECT_TRUE(ResourceLocator::Picture(bad).empty()) << bad;
    }
    for (const char* good :
         {"Balls/Red", "Backgrounds/3", "Music/Meadow", "loc/terms.csv", "art/Balls/Red@2x.png"})
        EXPECT_TRUE(ResourceLocator::IsValidName(good)) << good;
    // A well-formed name with no file behind it also gives an empty path, so callers can test for
    // both cases in the same way.
    EXPECT_TRUE(ResourceLocator::Picture("Balls/NoSuchColour").empty());
    EXPECT_TRUE(ResourceLocator::Sound("NoSuchClip").empty());
}

}  // namespace
}  // namespace pellix
