// The package seam: with a reader serving an in-memory package and no data files anywhere on
// disk, the game still loads its settings, level table and text table and the bot plays a
// level to the same result as from the shipped folders.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "app/AppOptions.h"
#include "app/HeadlessMode.h"
#include "engine/loc/Localization.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/resources/Assets.h"
#include "engine/resources/ResourceLocator.h"
#include "settings/StaticData.h"

namespace pellix::app {
namespace {

namespace fs = std::filesystem;

std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(PELLIX_RESOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An APK-like package: names to bytes, nothing on disk.
class MemoryPackage final : public engine::AssetReader {
public:
    std::map<std::string, std::string> files;
    std::atomic<int> reads{0};

    std::optional<std::string> Read(std::string_view name) override {
        ++reads;
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> List(std::string_view folder) override {
        std::vector<std::string> names;
        const std::string prefix = std::string(folder) + "/";
        for (const auto& [name, bytes] : files)
            if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos)
                names.push_back(name.substr(prefix.size()));
        return names;
    }
};

class PackagePlatform final : public engine::HeadlessPlatform {
public:
    explicit PackagePlatform(std::shared_ptr<MemoryPackage> package)
        : package_(std::move(package)) {}
    std::shared_ptr<engine::AssetReader> PackageReader() override { return package_; }

private:
    std::shared_ptr<MemoryPackage> package_;
};

class PackageSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every folder the desktop reader would look in is empty: a file read from disk would
        // make the level unplayable rather than quietly pass.
        empty_ = fs::temp_directory_path() / ("pellix-package-seam-" + std::to_string(::getpid()));
        fs::create_directories(empty_);
        engine::ResourceLocator::OverrideRoots(empty_.string(), empty_.string());
        StaticData::InstallGameSettings(nullptr);
        package_ = std::make_shared<MemoryPackage>();
    }
    void TearDown() override {
        engine::Assets::SetReader(nullptr);
        engine::ResourceLocator::OverrideRoots("", "");
        StaticData::InstallGameSettings(nullptr);
        fs::remove_all(empty_);
    }

    // Runs `pellix --headless --autoplay --level 1 --seed 1 --json` on the package; returns the
    // exit status and what it printed.
    int PlayLevelOne(std::string& out, std::string& err) {
        AppOptions options;
        options.headless = options.autoplay = options.json = true;
        options.level = 1;
        options.seed = 1;
        PackagePlatform platform(package_);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int rc = RunHeadless(options, platform);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return rc;
    }

    fs::path empty_;
    std::shared_ptr<MemoryPackage> package_;
};

TEST_F(PackageSeamTest, HeadlessLevelPlaysFromAPackageInMemory) {
    package_->files["data/game_settings.json"] = ReadSourceFile("data/game_settings.json");
    package_->files["data/levels/001.json"] = ReadSourceFile("data/levels/001.json");
    package_->files["data/loc/terms.csv"] =
        ReadSourceFile("data/loc/terms.csv") + "package_probe,From the package,,,\n";
    ASSERT_FALSE(package_->files["data/levels/001.json"].empty()) << "no shipped level 1";

    std::string out, err;
    EXPECT_EQ(PlayLevelOne(out, err), 0) << err;
    // The same line as the recorded run of the shipped folders (level 1, seed 1).
    std::ifstream golden(std::string(PELLIX_RESOURCE_DIR) + "/tests/golden/headless_seed_1.jsonl");
    std::string first;
    std::getline(golden, first);
    EXPECT_EQ(out, first + "\n");
    EXPECT_GT(package_->reads.load(), 0);
    // Only the one level is in the package, and the table says so: no problem lines.
    EXPECT_EQ(err, "");

    engine::Localization& loc = engine::Localization::Get();
    std::string error;
    ASSERT_TRUE(loc.LoadDefault(&error)) << error;
    EXPECT_TRUE(loc.HasText("en", "package_probe"));
    EXPECT_TRUE(loc.HasText("fr", "chain"));
}

TEST_F(PackageSeamTest, APackageWithoutLevelsIsReportedNotPlayed) {
    package_->files["data/game_settings.json"] = ReadSourceFile("data/game_settings.json");
    std::string out, err;
    EXPECT_EQ(PlayLevelOne(out, err), 1);
    EXPECT_NE(err.find("levels/: no level files"), std::string::npos) << err;
    EXPECT_NE(out.find("\"error\":\"no playable level record\""), std::string::npos) << out;
}

TEST_F(PackageSeamTest, ABrokenLevelInThePackageIsNamed) {
    package_->files["data/game_settings.json"] = ReadSourceFile("data/game_settings.json");
    package_->files["data/levels/001.json"] = ReadSourceFile("data/levels/001.json");
    package_->files["data/levels/002.json"] = "{ not json";
    std::string out, err;
    EXPECT_EQ(PlayLevelOne(out, err), 0) << err;  // level 1 is before the broken file
    EXPECT_NE(err.find("levels/002.json: not valid JSON"), std::string::npos) << err;
}

// Names that are not package names never reach the reader.
TEST_F(PackageSeamTest, OnlyPackageNamesAreRead) {
    engine::Assets::SetReader(package_);
    package_->files["data/x.json"] = "{}";
    for (const char* bad : {"/etc/passwd", "data/../data/x.json", "", "data//x.json", "data/"}) {
        EXPECT_FALSE(engine::Assets::Read(bad)) << bad;
        EXPECT_FALSE(engine::Assets::Exists(bad)) << bad;
    }
    EXPECT_EQ(package_->reads.load(), 0);
    EXPECT_EQ(engine::Assets::Read("data/x.json"), std::optional<std::string>("{}"));
}

}  // namespace
}  // namespace pellix::app
