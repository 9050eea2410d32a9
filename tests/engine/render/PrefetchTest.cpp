// Pictures decoded ahead for a scene about to load: the scene takes them instead of reading and
// decoding them again, waits for one not ready yet, and anything the prefetch could not stand in
// for (another density, a name it did not have) is read as before and named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/render/Renderer.h"
#include "engine/render/Resources.h"
#include "engine/resources/Assets.h"

namespace pellix::engine {
namespace {

// A package in memory that counts the reads of each name and can hold a read back (a slow
// disk) until released.
class CountingPackage final : public AssetReader {
public:
    std::map<std::string, std::string> files;
    std::atomic<bool> holdBack{false};

    std::optional<std::string> Read(std::string_view name) override {
        while (holdBack)
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex_);
        ++reads_[std::string(name)];
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> List(std::string_view) override { return {}; }
    int Reads(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_[name];
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> reads_;
};

std::string PngOf(int w, int h) {
    // Named by process as well: the tests of this file run side by side as separate processes.
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      ("pellix-prefetch-" + std::to_string(::getpid()) + "-" + std::to_string(w) +
                       "x" + std::to_string(h) + ".png");
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 200);
    EXPECT_TRUE(WritePng(file.string(), w, h, px.data()));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

class PrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        package_ = std::make_shared<CountingPackage>();
        package_->files["art/A.png"] = PngOf(4, 4);
        package_->files["art/A@2x.png"] = PngOf(8, 8);
        package_->files["art/B.png"] = PngOf(6, 2);
        package_->files["art/Back.png"] = PngOf(10, 20);
        Assets::SetReader(package_);
        Resources::Clear();
        Resources::SetDensity(1);
    }
    void TearDown() override {
        Resources::DropPrefetched();
        Resources::Clear();
        Resources::SetDensity(1);
        Assets::SetReader(nullptr);
    }
    std::shared_ptr<CountingPackage> package_;
};

TEST_F(PrefetchTest, AScenesPicturesAreTakenNotReadAgain) {
    Resources::Prefetch([] { return Resources::PrefetchList{{"A", "B", "Gone"}, {"Back"}}; }, 1);
    SpritePtr a = Resources::LoadSprite("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->texture->Width(), 4) << "the 1x picture";
    Resources::Preload({"B", "Gone"});
    EXPECT_TRUE(Resources::LoadSprite("B"));
    EXPECT_FALSE(Resources::LoadSprite("Gone")) << "a missing picture stays missing";
    TexturePtr back = Resources::LoadTexture("Back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Height(), 20);
    for (const char* name : {"art/A.png", "art/B.png", "art/Back.png"})
        EXPECT_EQ(package_->Reads(name), 1) << name << " was read twice";
    EXPECT_TRUE(Resources::LoadedWithoutPrefetch().empty());

    // After the first frame the rest goes; later loads read as always.
    Resources::DropPrefetched();
    EXPECT_TRUE(Resources::LoadTexture("Back"));
    EXPECT_EQ(package_->Reads("art/Back.png"), 2);
}

TEST_F(PrefetchTest, ASceneWaitsForAPictureStillBeingDecoded) {
    package_->holdBack = true;
    Resources::Prefetch([] { return Resources::PrefetchList{{"A"}, {}}; }, 1);
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        package_->holdBack = false;
    });
    SpritePtr a = Resources::LoadSprite("A");  // blocks until the worker has it
    release.join();
    ASSERT_TRUE(a);
    EXPECT_EQ(package_->Reads("art/A.png"), 1);
}

TEST_F(PrefetchTest, WhatThePrefetchCannotStandInForIsReadAndNamed) {
    struct Case {
        const char* what;
        int prefetchDensity, screenDensity;
        Resources::PrefetchList list;
        int readsOfA1x, readsOfA2x;
        std::vector<std::string> missed;
    };
    const Case cases[] = {
        {"another density", 1, 2, {{"A"}, {}}, 1, 1, {"A"}},
        {"a name it did not have", 1, 1, {{"B"}, {}}, 1, 0, {"A"}},
        {"a whole picture is not a sprite", 1, 1, {{}, {"A"}}, 2, 0, {"A"}},
    };
    for (const Case& c : cases) {
        SetUp();
        Resources::Prefetch([list = c.list] { return list; }, c.prefetchDensity);
        Resources::SetDensity(c.screenDensity);
        SpritePtr a = Resources::LoadSprite("A");
        ASSERT_TRUE(a) << c.what;
        EXPECT_EQ(a->texture->Width(), c.screenDensity == 2 ? 8 : 4) << c.what;
        Resources::DropPrefetched();
        EXPECT_EQ(package_->Reads("art/A.png"), c.readsOfA1x) << c.what;
        EXPECT_EQ(package_->Reads("art/A@2x.png"), c.readsOfA2x) << c.what;
        EXPECT_EQ(Resources::LoadedWithoutPrefetch(), c.missed) << c.what;
        TearDown();
    }
}

}  // namespace
}  // namespace pellix::engine
