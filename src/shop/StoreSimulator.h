#pragma once
// The desktop build's store: behaves like a real one so the shop is exercised as it will be on a
// phone. Initialisation and every answer come after a delay through the completion queue; the
// catalogue has localised prices per locale; a purchase goes through a purchase sheet; receipts
// are signed with the simulator's own Ed25519 key; and every charged purchase sits in the
// simulator's database (store_simulator.sqlite in the data folder, readable by its owner only)
// until the game confirms it, being delivered again after each start until then.
//
// The signing key is made on the first run and kept in that database; it never leaves it except
// as its public half, written to store_simulator_key.pub beside it for the game to verify with.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CompletionQueue.h"
#include "shop/Ed25519.h"
#include "shop/InAppStore.h"
#include "shop/PurchaseSheet.h"

struct sqlite3;

namespace pellix {

// The simulator's catalogue (data/shop/store_simulator.json): prices in micros per currency and
// how each locale writes them.
struct SimulatorCatalogue {
    struct Locale {
        std::string currency;      // ISO code
        std::string format = "#";  // '#' stands for the amount: "$#", "# €"
        int32_t decimals = 2;      // digits after the separator
        std::string decimalSeparator = ".";
        std::string groupSeparator = ",";
    };
    std::map<std::string, Locale> locales;                           // "en_US", "fr_FR", ...
    std::map<std::string, std::map<std::string, int64_t>> products;  // id -> currency -> micros

    // Problems as "store_simulator.json: ...".
    static bool Load(const std::filesystem::path& file, SimulatorCatalogue& out,
                     std::vector<std::string>* problems);
    // The locale for `name` ("fr_FR.UTF-8", "fr", "de_AT"): the exact one, else one of the same
    // language, else en_US, else the first.
    const Locale* Resolve(std::string_view name) const;
    static std::string FormatPrice(int64_t micros, const Locale& locale);
};

struct StoreSimulatorOptions {
    std::filesystem::path dataFolder;  // holds store_simulator.sqlite and the public key
    SimulatorCatalogue catalogue;
    std::string locale = "en_US";
    double initDelaySeconds = 0.5;
    double answerDelaySeconds = 0.2;
    bool failInitialization = false;  // an outage: Initialize reports PurchasingUnavailable
    // The purchase sheet; null: every purchase is confirmed.
    std::shared_ptr<PurchaseSheet> sheet;
    // Tests stop the process at these points of a purchase: "charging", "charged",
    // "delivering", "consumed".
    std::function<void(std::string_view step)> stepHook;
};

class StoreSimulator : public InAppStore {
public:
    static constexpr const char* kDatabaseFile = "store_simulator.sqlite";
    static constexpr const char* kPublicKeyFile = "store_simulator_key.pub";

    explicit StoreSimulator(StoreSimulatorOptions options);
    ~StoreSimulator() override;

    void Initialize(InAppStoreListener* listener, std::vector<std::string> productIds) override;
    bool IsInitialized() const override { return initialized_; }
    const StoreProduct* Product(std::string_view productId) const override;
    std::vector<StoreProduct> Products() const override { return products_; }
    void InitiatePurchase(std::string_view productId) override;
    void ConfirmPendingPurchase(std::string_view transactionId) override;
    void Update(double deltaSeconds) override;

    // The public key receipts are signed with (after a successful Initialize), PEM.
    std::string PublicKeyPem() const { return key_ ? key_->PublicPem() : std::string(); }

    // The simulator's own records, for tests and support: every charged transaction with its
    // state ("pending" or "consumed").
    struct Transaction {
        std::string transactionId, productId, state;
    };
    std::vector<Transaction> Transactions() const;

    // Signs a receipt for `productId` with `key` as this simulator does (tests forge with a
    // different key, or alter what was signed).
    static std::string MakeReceipt(const Ed25519Key& key, const StoreProduct& product,
                                   const std::string& transactionId, int64_t purchaseTimeMs);

private:
    bool OpenDatabase(std::string& error);
    bool LoadOrMakeKey(std::string& error);
    void FinishInitialize(std::vector<std::string> productIds);
    void Answer(std::string productId, SheetDecision decision);
    void Deliver(StorePurchase purchase);
    bool Consume(std::string_view transactionId);
    bool HasPending(std::string_view productId) const;
    void Step(std::string_view step) const {
        if (options_.stepHook) options_.stepHook(step);
    }

    StoreSimulatorOptions options_;
    engine::CompletionQueue queue_;
    InAppStoreListener* listener_ = nullptr;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Ed25519Key> key_;
    std::vector<StoreProduct> products_;
    bool initializing_ = false;
    bool initialized_ = false;
    bool sheetOpen_ = false;
    // Outlives the simulator in answers held by a sheet: an answer after destruction does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pellix
