#pragma once
// A fresh shop per test: in-memory preferences, a new player record, a manual clock, the store
// simulator in a temporary folder with its answers given at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/SaveManager.h"
#include "engine/core/Clock.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "shop/ShopManager.h"
#include "shop/StoreSimulator.h"

namespace shop_test {

// A folder removed with everything in it at the end. Under /dev/shm when there is one: the
// crash tests kill processes, not the machine, so page-cache durability is all they need and
// the many synced commits stay fast.
class ScratchFolder {
public:
    ScratchFolder() {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
        std::string pattern = (base / "pellix-shop-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline pellix::SimulatorCatalogue ShippedCatalogue() {
    pellix::SimulatorCatalogue c;
    pellix::SimulatorCatalogue::Load(
        pellix::DesignerData::DataDir() / "shop" / "store_simulator.json", c, nullptr);
    return c;
}

inline pellix::ShopSettings ShippedShop() {
    pellix::ShopSettings s;
    pellix::ShopSettings::Load(pellix::DesignerData::DataDir() / "shop" / "shop_settings.json", s);
    return s;
}

// A paid offer with the given id and contents.
inline pellix::IAP Paid(const std::string& id, int32_t coins = 100) {
    pellix::IAP o;
    o.name = id;
    o.googlePlayID = id;
    o.coinAmount = coins;
    return o;
}

// Records what the shop tells its screens.
struct RecordingListener : pellix::ShopListener {
    std::vector<std::string> events;
    void OnStoreReady() override { events.push_back("ready"); }
    void OnPurchased(const pellix::IAP& o) override { events.push_back("purchased " + o.name); }
    void OnPurchaseFailed(const std::string& id, pellix::PurchaseFailureReason r) override {
        events.push_back("failed " + id + " (" + pellix::ToString(r) + ")");
    }
    void OnFreeOfferClaimed(const pellix::IAP& o) override { events.push_back("free " + o.name); }
    void OnImpulsiveOffer(const pellix::IAP& o) override { events.push_back("popup " + o.name); }
    void OnImpulsiveWidget(const pellix::IAP& o, int32_t left) override {
        events.push_back("widget " + o.name + " " + std::to_string(left));
    }
};

class ShopTest : public ::testing::Test {
protected:
    // 2026-12-25 is a Friday; 12:00 UTC, local zone UTC.
    static constexpr double kChristmasNoon = 1798200000.0;  // 2026-12-25 12:00 UTC

    void SetUp() override {
        pellix::engine::Clock::Install(&clock);
        auto store = std::make_unique<pellix::engine::MemoryPreferenceStore>();
        prefs = store.get();
        pellix::engine::Preferences::Install(std::move(store));
        pellix::StaticData::InstallGameSettings(&gameSettings);
        pellix::SaveManager::ResetForTests();
        pellix::SaveManager::LoadPlayerData();
    }
    void TearDown() override {
        shop.reset();
        pellix::SaveManager::ResetForTests();
        pellix::StaticData::ResetForTests();
        pellix::engine::Preferences::Reset();
        pellix::engine::Clock::Install(nullptr);
    }

    pellix::StoreSimulatorOptions SimulatorOptions() {
        pellix::StoreSimulatorOptions o;
        o.dataFolder = folder.path();
        o.catalogue = catalogue;
        o.initDelaySeconds = 0.5;
        o.answerDelaySeconds = 0.1;
        o.sheet = sheet;
        return o;
    }

    // The shop over the simulator, initialised (frames run until the store answered).
    void StartShop(pellix::ShopSettings settings, pellix::StoreSimulatorOptions options) {
        auto simulator = std::make_unique<pellix::StoreSimulator>(std::move(options));
        this->simulator = simulator.get();
        shop = std::make_unique<pellix::ShopManager>(
            std::move(settings), std::move(simulator),
            folder.path() / pellix::StoreSimulator::kPublicKeyFile);
        shop->AddListener(&listener);
        shop->InitializePurchasing();
        Frames(10);
    }
    void StartShop(pellix::ShopSettings settings) {
        StartShop(std::move(settings), SimulatorOptions());
    }

    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            shop->Update(dt);
    }

    pellix::PlayerData& Player() { return *pellix::SaveManager::playerData; }

    pellix::engine::ManualClock clock{kChristmasNoon};
    pellix::engine::MemoryPreferenceStore* prefs = nullptr;
    pellix::GameSettings gameSettings;
    ScratchFolder folder;
    pellix::SimulatorCatalogue catalogue = ShippedCatalogue();
    std::shared_ptr<pellix::ScriptedPurchaseSheet> sheet =
        std::make_shared<pellix::ScriptedPurchaseSheet>();
    std::unique_ptr<pellix::ShopManager> shop;
    pellix::StoreSimulator* simulator = nullptr;
    RecordingListener listener;
};

}  // namespace shop_test
