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
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
    if (h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int o) {
        return uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 |
               uint32_t(h[o + 3]);
    };
    return {be(16), be(20)};
}

TEST(GeneratedAssetsTest, EverySoundValueHasAClip) {
    for (int i = 0; i < AudioManager::kSoundCount; ++i) {
        auto name = AudioManager::SoundName(static_cast<AudioManager::Sounds>(i));
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_FALSE(ResourceLocator::Sound(name).empty()) << name;
    }
    EXPECT_FALSE(ResourceLocator::Sound(AudioManager::kRollClip).empty());
    EXPECT_GE(AudioManager::DefaultPlaylist().size(), 3u);
    for (const std::string& track : AudioManager::DefaultPlaylist())
        EXPECT_FALSE(ResourceLocator::Sound(track).empty()) << track;
}

TEST(GeneratedAssetsTest, EveryPictureExistsAtBothDensities) {
    for (const char* name : kPictures) {
        std::string one = ResourceLocator::Picture(name, 1);
        std::string two = ResourceLocator::Picture(name, 2);
        ASSERT_FALSE(one.empty()) << name;
        ASSERT_NE(one, two) << name << ": no 2x picture";
        auto s1 = PngSize(one);
        auto s2 = PngSize(two);
        EXPECT_GT(s1.first, 0u) << one;
        EXPECT_EQ(s2.first, 2 * s1.first) << name;
        EXPECT_EQ(s2.second, 2 * s1.second) << name;
    }
}

TEST(ResourceLocatorTest, RejectsNamesThatLeaveTheResourceFolders) {
    for (const char* bad : {"", "/etc/passwd", "../secret", "Balls/../../x", "Balls//Red",
                            "Balls/Red/", "a\\b", "Balls/Red\n", "./Balls", "C:x"}) {
        EXPECT_FALSE(ResourceLocator::IsValidName(bad)) << bad;
        EXPECT_TRUE(ResourceLocator::Picture(bad).empty()) << bad;
    }
    for (const char* good : {"Balls/Red", "Backgrounds/3", "Music/Meadow", "loc/terms.csv"})
        EXPECT_TRUE(ResourceLocator::IsValidName(good)) << good;
    EXPECT_TRUE(ResourceLocator::Picture("Balls/NoSuchColour").empty());
    EXPECT_TRUE(ResourceLocator::Sound("NoSuchClip").empty());
}

}  // namespace
}  // namespace pellix
