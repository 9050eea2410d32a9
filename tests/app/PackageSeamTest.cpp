// The package seam: with a reader serving an in-memory package and no data files anywhere on
// disk, the game still loads its settings, level table and text table and the bot plays a
// level to the same result as from the shipped folders.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "app/AppOptions.h"
#include "app/CheckedData.h"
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
        // What the headless player remembers of checked tables stays in this test's folder.
        const char* cache = std::getenv("XDG_CACHE_HOME");
        if (cache != nullptr) savedCacheHome_ = cache;
        ::setenv("XDG_CACHE_HOME", (empty_ / "cache").c_str(), 1);
    }
    void TearDown() override {
        if (savedCacheHome_)
            ::setenv("XDG_CACHE_HOME", savedCacheHome_->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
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

    void PutShippedLevels(int count) {
        package_->files["data/game_settings.json"] = ReadSourceFile("data/game_settings.json");
        for (int n = 1; n <= count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "data/levels/%03d.json", n);
            package_->files[name] = ReadSourceFile(std::string(name));
            ASSERT_FALSE(package_->files[name].empty()) << name;
        }
    }

    fs::path empty_;
    std::shared_ptr<MemoryPackage> package_;
    std::optional<std::string> savedCacheHome_;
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

// The key of a checked table covers every byte the full check reads: any change a designer can
// make to what the check would say gives another key, so a remembered check never stands in for
// data it did not see.
TEST_F(PackageSeamTest, TheCheckedDataKeyChangesWithEveryInputOfTheCheck) {
    PutShippedLevels(3);
    engine::Assets::SetReader(package_);
    const std::string base = CheckedDataKey("program-a");
    ASSERT_EQ(base.size(), 64u);
    EXPECT_EQ(CheckedDataKey("program-a"), base) << "the same bytes must give the same key";

    struct Edit {
        const char* what;
        std::function<void(std::map<std::string, std::string>&)> apply;
        const char* program = "program-a";
    };
    const Edit edits[] = {
        {"one byte of a level file", [](auto& f) { f["data/levels/002.json"].back() ^= 1; }},
        {"a level file emptied", [](auto& f) { f["data/levels/003.json"].clear(); }},
        {"a level file removed", [](auto& f) { f.erase("data/levels/003.json"); }},
        {"a level file added",
         [](auto& f) { f["data/levels/004.json"] = f["data/levels/001.json"]; }},
        {"a file of another name in the level folder",
         [](auto& f) { f["data/levels/notes.json"] = "{}"; }},
        {"two files' bytes swapped",
         [](auto& f) { std::swap(f["data/levels/001.json"], f["data/levels/002.json"]); }},
        {"the settings file changed", [](auto& f) { f["data/game_settings.json"] += " "; }},
        {"the settings file missing", [](auto& f) { f.erase("data/game_settings.json"); }},
        {"another program", [](auto&) {}, "program-b"},
    };
    for (const Edit& e : edits) {
        const auto kept = package_->files;
        e.apply(package_->files);
        EXPECT_NE(CheckedDataKey(e.program), base) << e.what;
        package_->files = kept;
    }
    EXPECT_EQ(CheckedDataKey("program-a"), base);
}

TEST_F(PackageSeamTest, TheCheckedDataFileKeepsTheNewestKeysAndIgnoresWhatIsNotOurs) {
    const fs::path file = empty_ / "cache/pellix/checked-data";
    CheckedDataCache cache(file);
    auto key = [](int n) {
        char hex[65];
        std::snprintf(hex, sizeof hex, "%064x", n);
        return std::string(hex);
    };
    EXPECT_FALSE(cache.Contains(key(1))) << "no file yet";
    ASSERT_TRUE(cache.Remember(key(1)));
    EXPECT_TRUE(cache.Contains(key(1)));
    EXPECT_FALSE(cache.Remember("not a key")) << "only well-formed keys are stored";
    EXPECT_FALSE(cache.Contains(""));

    for (int n = 2; n <= static_cast<int>(CheckedDataCache::kMaxKeys) + 1; ++n)
        ASSERT_TRUE(cache.Remember(key(n)));
    EXPECT_FALSE(cache.Contains(key(1))) << "the oldest goes past the limit";
    EXPECT_TRUE(cache.Contains(key(2)));
    EXPECT_TRUE(cache.Contains(key(CheckedDataCache::kMaxKeys + 1)));

    // Someone else's file, or a garbled one: nothing in it counts, and it is replaced whole.
    for (const std::string& junk : {std::string("not ours\n") + key(5) + "\n",
                                    std::string(100000, 'a'), std::string("\0\0\n", 3)}) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << junk;
        }
        EXPECT_FALSE(cache.Contains(key(5)));
        ASSERT_TRUE(cache.Remember(key(7)));
        EXPECT_TRUE(cache.Contains(key(7)));
        EXPECT_FALSE(cache.Contains(key(5)));
    }
}

// A table remembered as checked plays to the same line; a package broken since is checked
// again and its broken file still named.
TEST_F(PackageSeamTest, ARememberedCheckNeverHidesABrokenLevel) {
    ASSERT_TRUE(ProgramBuildId().has_value()) << "the test program carries no build id";
    PutShippedLevels(3);
    std::string first, err;
    ASSERT_EQ(PlayLevelOne(first, err), 0) << err;
    EXPECT_EQ(err, "");
    const auto file = CheckedDataCache::DefaultFile();
    ASSERT_TRUE(file && file->string().rfind(empty_.string(), 0) == 0);
    engine::Assets::SetReader(package_);
    EXPECT_TRUE(CheckedDataCache(*file).Contains(CheckedDataKey(*ProgramBuildId())))
        << "a table that passed is remembered";

    // Each run below starts as a new process does, with no table read.
    StaticData::InstallGameSettings(nullptr);
    std::string again;
    ASSERT_EQ(PlayLevelOne(again, err), 0) << err;
    EXPECT_EQ(again, first);
    EXPECT_EQ(err, "");
    EXPECT_EQ(StaticData::gameSettings, nullptr)
        << "the partial table played on must not outlive the run";

    package_->files["data/levels/003.json"] = "{ not json";
    StaticData::InstallGameSettings(nullptr);
    ASSERT_EQ(PlayLevelOne(again, err), 0) << err;
    EXPECT_NE(err.find("levels/003.json: not valid JSON"), std::string::npos) << err;
    EXPECT_EQ(again, first) << "level 1 lies before the broken file";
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
