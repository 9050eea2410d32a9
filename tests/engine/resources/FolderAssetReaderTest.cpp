// The desktop's package: which folder on disk answers for each package name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/Assets.h"
#include "engine/resources/ResourceLocator.h"

namespace pellix::engine {
namespace {

namespace fs = std::filesystem;

class FolderAssetReaderTest : public ::testing::Test {
protected:
    // Clears leftovers from an earlier process with the same id before pointing the locator at the
    // two roots. The folders need not exist yet, because Write makes them as a test needs them.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("pellix-assets-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        ResourceLocator::OverrideRoots((root_ / "res").string(), (root_ / "gen").string());
    }
    void TearDown() override {
        ResourceLocator::OverrideRoots("", "");
        Assets::SetReader(nullptr);
        fs::remove_all(root_);
    }
    void Write(const std::string& relative, const std::string& text) {
        // An ofstream creates the file but not its folders, so they come first. The temporary
        // stream closes at the end of its statement, so the bytes are on disk before a reader
        // looks.
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    fs::path root_;
    FolderAssetReader reader_;
};

TEST_F(FolderAssetReaderTest, EachPackageFolderComesFromItsPlaceOnDisk) {
    Write("res/data/levels/001.json", "level");
    Write("gen/art/Balls/Red.png", "generated red");
    Write("res/art/Balls/Red.png", "resource red");
    Write("res/art/Balls/Blue.png", "resource blue");
    Write("res/assets/art/Panels/Box.slice", "4 4 4 4");
    Write("gen/sound/Core_Shoot.wav", "wave");
    Write("res/assets/fonts/Game-Regular.ttf", "font");
    struct Case {
        const char* name;
        // nullopt marks a name that must not resolve. The one field drives both checks below, so
        // Read and Exists have to agree for each name.
        std::optional<std::string> bytes;
    };
    const std::vector<Case> cases = {
        {"data/levels/001.json", "level"},
        {"art/Balls/Red.png", "generated red"},  // the build's pictures win over shipped ones
        {"art/Balls/Blue.png", "resource blue"},
        {"art/Panels/Box.slice", "4 4 4 4"},  // borders live beside the SVG sources
        {"sound/Core_Shoot.wav", "wave"},
        {"fonts/Game-Regular.ttf", "font"},
        {"data/levels/002.json", std::nullopt},
        {"levels/001.json", std::nullopt},  // not a package folder
        {"data/../data/levels/001.json", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader_.Read(c.name), c.bytes) << c.name;
        EXPECT_EQ(reader_.Exists(c.name), c.bytes.has_value()) << c.name;
    }
    // The default reader of engine::Assets is this one.
    EXPECT_EQ(Assets::Read("data/levels/001.json"), std::optional<std::string>("level"));
}

TEST_F(FolderAssetReaderTest, ListingNamesTheFilesOfOneFolderSorted) {
    // Written in descending order, so the expected ascending list cannot come from creation order.
    Write("res/data/levels/010.json", "");
    Write("res/data/levels/002.json", "");
    Write("res/data/levels/sub/003.json", "");  // folders are not files
    Write("gen/art/Balls/Red.png", "");
    Write("res/art/Balls/Blue.png", "");  // a second copy of the folder is not mixed in
    EXPECT_EQ(reader_.List("data/levels"), (std::vector<std::string>{"002.json", "010.json"}));
    // Listing takes its names from the generated folder alone, although Read falls back file by
    // file: the test above reads art/Balls/Blue.png from res while gen/art/Balls exists.
    EXPECT_EQ(reader_.List("art/Balls"), (std::vector<std::string>{"Red.png"}));
    EXPECT_TRUE(reader_.List("data/none").empty());
    // From the res root this path does lead to a real folder, so the empty list shows the name
    // being refused, not merely missing.
    EXPECT_TRUE(reader_.List("../res").empty());
}

}  // namespace
}  // namespace pellix::engine
