// What a delivered purchase must prove before it is granted, and how receipts are read.
#include <gtest/gtest.h>

#include <limits>

#include "ShopFixture.h"
#include "engine/io/Files.h"
#include "services/MessageQueue.h"
#include "services/NimbrelManager.h"
#include "shop/Ed25519.h"
#include "shop/OutsideJson.h"
#include "shop/StoreReceipt.h"

using namespace pellix;
using shop_test::Paid;

namespace {

// A store that is ready at the first frame and delivers only what the test hands the shop.
class FakeStore : public InAppStore {
public:
    explicit FakeStore(std::vector<StoreProduct> products) : products_(std::move(products)) {}
    void Initialize(InAppStoreListener* listener, std::vector<std::string> ids) override {
        // Counted and recorded before the throw, so a refused start shows in both fields.
        // listener_ stays null in that case, and Update does nothing until a later call succeeds.
        ++initializeCalls;
        asked.push_back(std::move(ids));
        if (throwOnInitialize) throw std::runtime_error("services core refused");
        listener_ = listener;
    }
    bool IsInitialized() const override { return ready_; }
    // The pointer leads into products_, which does not change after construction, so it holds for
    // the life of the store.
    const StoreProduct* Product(std::string_view id) const override {
        for (const auto& p : products_)
            if (p.id == id) return &p;
        return nullptr;
    }
    std::vector<StoreProduct> Products() const override { return products_; }
    // Starts nothing: a purchase begun with BuyProduct waits until the test itself calls
    // ProcessPurchase.
    void InitiatePurchase(std::string_view) override {}
    void ConfirmPendingPurchase(std::string_view) override {}
    void Update(double) override {
        // Announces readiness once, at the first Update after an accepted Initialize. ready_ is
        // set before the callback, so a listener that asks IsInitialized from inside it gets true.
        if (listener_ && !ready_) {
            ready_ = true;
            listener_->OnInitialized();
        }
    }
    int initializeCalls = 0;
    std::vector<std::vector<std::string>> asked;  // the product ids of each Initialize
    bool throwOnInitialize = false;

private:
    std::vector<StoreProduct> products_;
    InAppStoreListener* listener_ = nullptr;
    bool ready_ = false;
};

// Prices are in micros, millionths of the currency unit: the default 990000 is 0.99 USD.
StoreProduct Product(const std::string& id, int64_t micros = 990000,
                     const std::string& currency = "USD") {
    StoreProduct p;
    p.id = id;
    p.availableToPurchase = true;
    p.localizedPriceString = "$0.99";
    p.priceMicros = micros;
    p.isoCurrencyCode = currency;
    return p;
}

// Records the plugin calls (the revenue report is the plugin's "IAP").
class RecordingPlugin : public Nimbrel::NativePlugin {
public:
    explicit RecordingPlugin(std::vector<std::string>* calls) : calls_(calls) {}
    // Joins the method and its arguments with spaces, so one string comparison covers the whole
    // call, as in "IAP 990000 USD T-1". An argument that is not a string must be an int32_t,
    // otherwise std::get throws.
    void Call(std::string_view method, std::initializer_list<Nimbrel::PluginArg> args) override {
        std::string s(method);
        for (const auto& a : args)
            s += " " + (std::holds_alternative<std::string>(a)
                            ? std::get<std::string>(a)
                            : std::to_string(std::get<int32_t>(a)));
        calls_->push_back(s);
    }

private:
    std::vector<std::string>* calls_;
};

// Runs a real ShopManager over the fake store and gives it the public half of storeKey, so the
// tests decide which receipts verify by choosing the signing key. Purchases go straight into
// ProcessPurchase; the effects are read from the player record, the ledger and the recorded plugin
// calls.
class Receipts : public shop_test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        storeKey = Ed25519Key::Generate();
        ASSERT_TRUE(storeKey);
        // Written before the shop is built, because the shop is given only the path of the key.
        ASSERT_TRUE(engine::Files::WriteAllAtomic(KeyFile(), storeKey->PublicPem()));
        ShopSettings settings;
        settings.IAPS = {Paid("pellix.coins", 500), Paid("pellix.yen", 100)};
        auto store = std::make_unique<FakeStore>(std::vector<StoreProduct>{
            Product("pellix.coins"), Product("pellix.yen", 2'500'000'000, "JPY")});
        // A plain pointer, since the shop takes ownership on the next line; it is valid only while
        // the shop lives.
        fake = store.get();
        shop = std::make_unique<ShopManager>(settings, std::move(store), KeyFile());
        shop->AddListener(&listener);
        shop->InitializePurchasing();
        // One frame is enough: it makes the fake store ready, and its callback completes the
        // shop's start.
        shop->Update(0);
        ASSERT_TRUE(shop->IsInitialized());

        // Shut down first, so the services start afresh with the recording plugin.
        Nimbrel::NimbrelManager::Shutdown();
        Nimbrel::ServicesEnvironment env;
        env.settingsGiven = true;
        env.pluginFactory = [this] { return std::make_unique<RecordingPlugin>(&calls); };
        Nimbrel::NimbrelManager::Configure(std::move(env));
        Nimbrel::NimbrelManager::Initialize();
        // Drops what the start itself may have called; a test then sees only the calls it caused.
        calls.clear();
    }
    void TearDown() override {
        // The plugin writes into the fixture's calls, so the services stop while that list still
        // exists.
        Nimbrel::NimbrelManager::Shutdown();
        Nimbrel::MessageQueue::Reset();
        ShopTest::TearDown();
    }
    std::filesystem::path KeyFile() const { return folder.path() / "verifying.pub"; }

    // Builds a purchase whose receipt may be for a different product than the one delivered. A
    // product the store does not list, such as pellix.gone, gets a made-up entry, so its receipt
    // is still properly signed.
    StorePurchase Signed(const Ed25519Key& key, const std::string& signedFor,
                         const std::string& deliveredAs, const std::string& tx = "T-1") {
        const StoreProduct* p = fake->Product(signedFor);
        StoreProduct product = p ? *p : Product(signedFor);
        return {deliveredAs, tx, StoreSimulator::MakeReceipt(key, product, tx, 1700000000000)};
    }

    std::unique_ptr<Ed25519Key> storeKey;
    FakeStore* fake = nullptr;
    std::vector<std::string> calls;
};

TEST_F(Receipts, OnlyAReceiptSignedForTheDeliveredProductIsGranted) {
    auto otherKey = Ed25519Key::Generate();
    StorePurchase tampered = Signed(*storeKey, "pellix.coins", "pellix.coins", "T-4");
    // The purchase data altered after signing: another order id.
    const std::string from = R"(T-4\\\",\\\"packageName)";
    // Three backslashes before a quote mean it was escaped by two layers of JSON text, so this
    // finds the order id in the nested purchase data rather than an id in an outer layer. The new
    // id has the same three characters' length, and the rest of the text stays in place.
    const auto at = tampered.receipt.find(from);
    ASSERT_NE(at, std::string::npos);
    tampered.receipt.replace(at, 3, "T-9");
    // The delivered id follows the altered order id, so these two do not disagree.
    tampered.transactionId = "T-9";
    struct Case {
        const char* what;
        StorePurchase purchase;
    };
    // Each case is delivered under a transaction id of its own, so none can pass for a repeat of
    // another.
    const Case cases[] = {
        {"signed by another key", Signed(*otherKey, "pellix.coins", "pellix.coins", "T-2")},
        {"signed for another product", Signed(*storeKey, "pellix.yen", "pellix.coins", "T-3")},
        {"altered after signing", tampered},
        {"not a receipt", {"pellix.coins", "T-5", "{\"TransactionID\":\"T-5\"}"}},
        {"another transaction's receipt",
         {"pellix.coins", "T-6", Signed(*storeKey, "pellix.coins", "pellix.coins", "T-7").receipt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> outcomes;
        // A buyer is waiting in each case: a refused receipt must answer that callback exactly
        // once with false, yet return Pending so that the store is not told the purchase is
        // finished.
        shop->BuyProduct("pellix.coins", [&](bool ok) { outcomes.push_back(ok); });
        EXPECT_EQ(shop->ProcessPurchase(c.purchase), PurchaseProcessingResult::Pending);
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(Player().coins, 300);
        EXPECT_TRUE(Player().purchases.empty());
        EXPECT_TRUE(ShopManager::LedgerTransactions().empty());
    }
    EXPECT_TRUE(calls.empty()) << "no revenue reported";
}

TEST_F(Receipts, ATransactionIsGrantedOnce) {
    const StorePurchase purchase = Signed(*storeKey, "pellix.coins", "pellix.coins", "T-1");
    EXPECT_EQ(shop->ProcessPurchase(purchase), PurchaseProcessingResult::Complete);
    // 300 coins at the start plus the pack's 500.
    EXPECT_EQ(Player().coins, 800);
    // Delivered again (the confirmation was lost): confirmed, not granted.
    EXPECT_EQ(shop->ProcessPurchase(purchase), PurchaseProcessingResult::Complete);
    EXPECT_EQ(Player().coins, 800);
    // Another transaction of the same product is another purchase.
    EXPECT_EQ(shop->ProcessPurchase(Signed(*storeKey, "pellix.coins", "pellix.coins", "T-2")),
              PurchaseProcessingResult::Complete);
    EXPECT_EQ(Player().coins, 1300);
    // The record lists the product once however often it is bought, while the ledger keeps each
    // transaction; it is the ledger that tells a repeat from a new purchase.
    EXPECT_EQ(Player().purchases, std::vector<std::string>{"pellix.coins"});
    EXPECT_EQ(ShopManager::LedgerTransactions(), (std::vector<std::string>{"T-1", "T-2"}));
}

TEST_F(Receipts, AnUnknownProductStaysPending) {
    std::vector<bool> outcomes;
    shop->BuyProduct("pellix.coins", [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_EQ(shop->ProcessPurchase(Signed(*storeKey, "pellix.gone", "pellix.gone")),
              PurchaseProcessingResult::Pending);
    // The receipt is for pellix.gone while the buyer waits for pellix.coins, so the callback must
    // not be answered, unlike a bad receipt for the awaited product.
    EXPECT_TRUE(outcomes.empty()) << "not the purchase that waits";
    EXPECT_EQ(Player().coins, 300);
}

TEST_F(Receipts, RevenueIsReportedIn64BitsOrNotAtAll) {
    shop->ProcessPurchase(Signed(*storeKey, "pellix.coins", "pellix.coins", "T-1"));
    EXPECT_EQ(calls, std::vector<std::string>{"IAP 990000 USD T-1"});
    calls.clear();
    // 2,500 yen: 2.5e9 micros does not fit the report's 32 bits; skipped, not wrapped. The goods
    // are granted all the same.
    EXPECT_EQ(shop->ProcessPurchase(Signed(*storeKey, "pellix.yen", "pellix.yen", "T-2")),
              PurchaseProcessingResult::Complete);
    EXPECT_TRUE(calls.empty());
    // 300 + 500 + 100: the yen pack counts although its revenue was not reported.
    EXPECT_EQ(Player().coins, 900);
    // Reading keeps the full 64-bit price; only the plugin's int32_t argument, at most 2147483647,
    // is too small for it.
    auto report = RevenueReport::Read(Signed(*storeKey, "pellix.yen", "pellix.yen").receipt);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->priceMicros, 2'500'000'000);
    EXPECT_EQ(report->currency, "JPY");
}

TEST_F(Receipts, ANewKindOfItemInTheRecordIsSavedWithTheLedgerOrNotAtAll) {
    prefs->failWrites = true;
    EXPECT_EQ(shop->ProcessPurchase(Signed(*storeKey, "pellix.coins", "pellix.coins")),
              PurchaseProcessingResult::Pending);
    // The coins in memory must be back at 300 as well, or the retry below would end above 800.
    EXPECT_EQ(Player().coins, 300);
    EXPECT_FALSE(prefs->HasKey(ShopManager::kLedgerKey));
    prefs->failWrites = false;
    // The same transaction T-1 again: the failed attempt left no ledger entry, so it is granted
    // now instead of being taken for a repeat.
    EXPECT_EQ(shop->ProcessPurchase(Signed(*storeKey, "pellix.coins", "pellix.coins")),
              PurchaseProcessingResult::Complete);
    EXPECT_EQ(Player().coins, 800);
}

TEST_F(Receipts, AThrowingStoreStartIsTriedAgain) {
    ShopSettings settings;
    settings.IAPS = {Paid("pellix.coins", 500)};
    auto store = std::make_unique<FakeStore>(std::vector<StoreProduct>{Product("pellix.coins")});
    FakeStore* s = store.get();
    s->throwOnInitialize = true;
    ShopManager second(settings, std::move(store), KeyFile());
    second.InitializePurchasing();
    // The exception stays inside InitializePurchasing and the flag is cleared; left set, it would
    // make the shop look as if a start were still under way.
    EXPECT_FALSE(second.initializing);
    s->throwOnInitialize = false;
    second.InitializePurchasing();
    second.Update(0);
    EXPECT_EQ(s->initializeCalls, 2);
    EXPECT_EQ(s->asked.back(), std::vector<std::string>{"pellix.coins"}) << "the whole catalogue";
    EXPECT_TRUE(second.IsInitialized());
    EXPECT_TRUE(second.shopSettings.IAPS[0].isLoaded);
}

TEST(ReceiptParsing, RevenueMembers) {
    // Builds the three layers of a receipt: skuDetails is JSON text inside Payload, which is
    // itself JSON text inside the receipt. The price is parsed as JSON first, so a case can make
    // it a number, a quoted string or null.
    auto receipt = [](const std::string& micros) {
        nlohmann::json sku = nlohmann::json::parse(R"({"price_currency_code":"EUR"})");
        sku["price_amount_micros"] = nlohmann::json::parse(micros);
        nlohmann::json payload = {{"skuDetails", sku.dump()}};
        return nlohmann::json({{"TransactionID", "T"}, {"Payload", payload.dump()}}).dump();
    };
    struct Case {
        const char* micros;
        std::optional<int64_t> read;
    };
    // Whole numbers from 990000 up to 2^63 - 1 are read, quoted or not. One more than that, a
    // negative, a fraction, stray letters or null give no report at all, rather than a clamped or
    // zero price.
    const Case cases[] = {
        {"990000", 990000},
        {"2500000000", 2'500'000'000},
        {"\"2500000000\"", 2'500'000'000},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"\"99999999999999999999\"", std::nullopt},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"\"12a\"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.micros);
        auto report = RevenueReport::Read(receipt(c.micros));
        EXPECT_EQ(report ? std::optional<int64_t>(report->priceMicros) : std::nullopt, c.read);
    }
    EXPECT_FALSE(RevenueReport::Read(R"({"TransactionID":"T"})"));
    EXPECT_FALSE(RevenueReport::Read(R"({"TransactionID":"T","Payload":"{}"})"));
    EXPECT_FALSE(RevenueReport::Read("not json"));
}

TEST(ReceiptParsing, NestingAndSizeAreBounded) {
    // Fifteen levels are accepted and seventeen refused. The 70000-character string has no
    // nesting, so it is refused for its size.
    EXPECT_TRUE(ParseOutsideJson(std::string(15, '[') + std::string(15, ']')));
    EXPECT_FALSE(ParseOutsideJson(std::string(17, '[') + std::string(17, ']')));
    EXPECT_FALSE(ParseOutsideJson(std::string(100000, '[')));
    EXPECT_FALSE(ParseOutsideJson("\"" + std::string(70000, 'a') + "\""));
    // The same inside the Payload text.
    nlohmann::json outer = {{"TransactionID", "T"},
                            {"Payload", std::string(5000, '[') + std::string(5000, ']')}};
    // The outer object is shallow, as brackets inside a string do not nest; the depth shows only
    // when the Payload text is parsed in its turn.
    EXPECT_FALSE(StoreReceipt::Parse(outer.dump()));
}

TEST(ReceiptParsing, Base64) {
    // Lengths 0 to 4 cover each padding: one byte left over takes two signs, two bytes take one,
    // three take none. The explicit length 3 keeps the leading zero byte, which would otherwise
    // end the string.
    for (const std::string& s :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Base64Decode(Base64Encode(s)), s);
    // In turn: a length that is no multiple of four, padding before the end, padding alone, a
    // character outside the alphabet, and a single digit, whose six bits cannot fill a byte.
    for (const char* bad : {"a", "ab=c", "====", "ab?d", "a==="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
