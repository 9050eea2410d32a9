// The game may be killed at any moment of a purchase. Each run here buys one pack in a child
// process that is killed with SIGKILL at one step of the purchase; the next start (in the test
// process) must grant every charged purchase exactly once and leave nothing unconfirmed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "ShopFixture.h"
#include "engine/io/SqlitePreferenceStore.h"
#include "shop/Ed25519.h"

using namespace pellix;

namespace {

// The steps a purchase passes, in order: the simulator's own ("charging" .. "consumed") and the
// one store transaction that saves the grant with its ledger.
const char* const kSteps[] = {"charging",     "charged",     "delivering",
                              "apply-before", "apply-after", "consumed"};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

// The game's store with a kill just before or just after the grant's transaction.
class KillingStore : public engine::PreferenceStore {
public:
    KillingStore(std::unique_ptr<engine::PreferenceStore> inner, const std::string* armedStep)
        : inner_(std::move(inner)), armed_(armedStep) {}
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::string GetString(std::string_view key, std::string_view d) const override {
        return inner_->GetString(key, d);
    }
    int32_t GetInt(std::string_view key, int32_t d) const override {
        return inner_->GetInt(key, d);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        return inner_->SetString(key, value);
    }
    bool SetInt(std::string_view key, int32_t value) override { return inner_->SetInt(key, value); }
    bool DeleteKey(std::string_view key) override { return inner_->DeleteKey(key); }
    bool Apply(const std::vector<engine::PreferenceChange>& changes) override {
        if (*armed_ == "apply-before") raise(SIGKILL);
        const bool ok = inner_->Apply(changes);
        if (*armed_ == "apply-after") raise(SIGKILL);
        return ok;
    }
    std::vector<engine::PreferenceEntry> Entries() const override { return inner_->Entries(); }

private:
    std::unique_ptr<engine::PreferenceStore> inner_;
    const std::string* armed_;
};

class PurchaseCrash : public ::testing::Test {
protected:
    void TearDown() override {
        SaveManager::ResetForTests();
        StaticData::ResetForTests();
        engine::Preferences::Reset();
    }

    // One start of the game: the stores opened, the record loaded, the shop up and every
    // delivered purchase processed. `armed` names the step to die at (empty: none); it is armed
    // only once the start is done, so the kill hits the new purchase.
    void Start(const std::filesystem::path& folder, const std::string* armed) {
        auto opened = engine::SqlitePreferenceStore::Open(folder / "prefs.sqlite");
        ASSERT_TRUE(opened.store) << opened.error;
        engine::Preferences::Install(
            std::make_unique<KillingStore>(std::move(opened.store), armed));
        StaticData::InstallGameSettings(&gameSettings);
        SaveManager::ResetForTests();
        SaveManager::LoadPlayerData();
        StoreSimulatorOptions options;
        options.dataFolder = folder;
        options.catalogue = catalogue;
        options.initDelaySeconds = 0;
        options.answerDelaySeconds = 0;
        options.stepHook = [armed](std::string_view step) {
            if (*armed == step) raise(SIGKILL);
        };
        auto simulator = std::make_unique<StoreSimulator>(options);
        this->simulator = simulator.get();
        shop = std::make_unique<ShopManager>(shopSettings, std::move(simulator),
                                             folder / StoreSimulator::kPublicKeyFile);
        shop->InitializePurchasing();
        for (int i = 0; i < 4; ++i)
            shop->Update(0.016);
    }
    void Stop() {
        shop.reset();
        SaveManager::ResetForTests();
        engine::Preferences::Reset();
    }

    GameSettings gameSettings;
    SimulatorCatalogue catalogue = shop_test::ShippedCatalogue();
    ShopSettings shopSettings = shop_test::ShippedShop();
    std::unique_ptr<ShopManager> shop;
    StoreSimulator* simulator = nullptr;
};

// What a start must find: `charged` purchases, every one confirmed, granted once each. Empty
// when it holds; otherwise what is wrong.
std::string CheckAfterStart(const ShopManager& shop, StoreSimulator& simulator, int64_t charged,
                            int32_t pack) {
    if (!shop.IsInitialized()) return "the store did not start";
    const auto transactions = simulator.Transactions();
    if (static_cast<int64_t>(transactions.size()) != charged)
        return std::to_string(transactions.size()) + " transactions charged, expected " +
               std::to_string(charged);
    for (const auto& t : transactions)
        if (t.state != "consumed") return t.transactionId + " was never confirmed";
    const auto granted = static_cast<int64_t>(ShopManager::LedgerTransactions().size());
    if (granted != charged) return std::to_string(granted) + " grants in the ledger";
    if (SaveManager::playerData->coins != 300 + charged * pack)
        return "coins " + std::to_string(SaveManager::playerData->coins) + ", expected " +
               std::to_string(300 + charged * pack);
    return {};
}

// Runs go in a few independent lanes at once (each its own game in its own folder), so the
// thousand kills take seconds rather than a minute.
TEST_F(PurchaseCrash, KilledAtEveryStepEachChargedPackIsGrantedOnce) {
    int runs = 1000;
    if (const char* n = std::getenv("PELLIX_PURCHASE_CRASH_RUNS")) runs = std::atoi(n);
    constexpr int kLanes = 4;
    const int32_t pack = shopSettings.Find("pellix.coins.small")->coinAmount;
    struct Lane {
        shop_test::ScratchFolder folder;
        int64_t charged = 0;  // purchases the store took money for by the end of the last run
        pid_t pid = -1;
        int pipe = -1;
        std::string step;
        std::string previousStep = "nothing (first run)";
    };
    std::vector<Lane> lanes(kLanes);
    // OpenSSL and SQLite set themselves up on first use; done here once, every child inherits it.
    {
        auto key = Ed25519Key::Generate();
        ASSERT_TRUE(key && key->VerifyBase64("warm", key->SignBase64("warm")));
        std::string none;
        Start(lanes[0].folder.path(), &none);
        Stop();
    }
    std::string armed;
    for (int run = 0; run < runs; run += kLanes) {
        for (int l = 0; l < kLanes && run + l < runs; ++l) {
            Lane& lane = lanes[l];
            // Each lane meets every step in turn, the lanes at different steps at a time.
            lane.step = kSteps[(run / kLanes + l) % kStepCount];
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            std::cout.flush();
            std::cerr.flush();
            lane.pid = fork();
            ASSERT_GE(lane.pid, 0);
            if (lane.pid == 0) {
                // The child is the next start of this lane's game: it opens its own connections
                // (none is carried across fork), checks what the previous run left once the
                // deliveries are processed, then buys and dies at the step.
                close(fds[0]);
                armed.clear();
                Start(lane.folder.path(), &armed);
                const std::string problem = CheckAfterStart(*shop, *simulator, lane.charged, pack);
                if (!problem.empty()) {
                    const std::string text =
                        "after a kill at " + lane.previousStep + ": " + problem;
                    (void)!write(fds[1], text.data(), text.size());
                    _exit(5);
                }
                armed = lane.step;
                shop->BuyProduct("pellix.coins.small", nullptr);
                for (int i = 0; i < 6; ++i)
                    shop->Update(0.016);
                _exit(4);  // the step was never reached
            }
            close(fds[1]);
            lane.pipe = fds[0];
        }
        for (int l = 0; l < kLanes && run + l < runs; ++l) {
            Lane& lane = lanes[l];
            SCOPED_TRACE("run " + std::to_string(run + l) + " (lane " + std::to_string(l) +
                         "), killed at " + lane.step);
            int status = 0;
            waitpid(lane.pid, &status, 0);
            char text[512];
            const ssize_t n = read(lane.pipe, text, sizeof text);
            close(lane.pipe);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << (n > 0 ? std::string(text, static_cast<size_t>(n))
                          : "the child ended on its own with status " +
                                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
            if (lane.step != "charging") ++lane.charged;
            lane.previousStep = lane.step;
        }
    }
    // The start after the last kill of each lane.
    for (Lane& lane : lanes) {
        std::string none;
        Start(lane.folder.path(), &none);
        EXPECT_EQ(CheckAfterStart(*shop, *simulator, lane.charged, pack), "");
        Stop();
        EXPECT_GT(lane.charged, runs / kLanes / 2);
    }
}

}  // namespace
