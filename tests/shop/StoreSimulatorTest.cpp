// The desktop store simulator with the shop on top: asynchronous start, localised prices, the
// purchase sheet, the queue of purchases not yet confirmed.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "engine/io/Files.h"
#include "shop/DesktopShop.h"

#include <sstream>

using namespace pellix;
using shop_test::Paid;

namespace {

// Runs purchases through the shop and the simulated store, from the start of the store to the
// saved grant. BuyProduct asks the scripted sheet, a confirmed purchase becomes a transaction, the
// shop grants and saves it, and only then does the store mark it consumed. When the grant fails
// the transaction stays pending and comes again at the next start. A test plays a restart with
// shop.reset() and StartShop; the scratch folder and the player record carry over. The answers
// arrive during Update, so frames must run between a purchase and its checks.
class Simulator : public shop_test::ShopTest {};

TEST_F(Simulator, StartsAfterItsDelayWithPricesOfTheLocale) {
    struct Case {
        const char* locale;
        const char* small;
        const char* huge;
    };
    // Shows the fallback by language: de_AT takes the German prices, and pt_BR, whose language has
    // no entry, takes those of en_US.
    const Case cases[] = {
        {"en_US", "$0.99", "$19.99"},   {"fr_FR.UTF-8", "1,09 €", "21,99 €"},
        {"de_AT", "1,09 €", "21,99 €"},  // no Austrian entry: the German one
        {"ja_JP", "¥160", "¥3,200"},    {"pt_BR", "$0.99", "$19.99"},  // unknown language: en_US
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        auto options = SimulatorOptions();
        options.locale = c.locale;
        // Built by hand because StartShop would run ten frames at once and skip past the moment
        // before the answer.
        shop = std::make_unique<ShopManager>(shop_test::ShippedShop(),
                                             std::make_unique<StoreSimulator>(options),
                                             folder.path() / StoreSimulator::kPublicKeyFile);
        shop->InitializePurchasing();
        EXPECT_TRUE(shop->initializing);
        // The start delay is 0.5 seconds: 0.45 is still short of it, and the next 0.1 brings the
        // total to 0.55.
        shop->Update(0.45);
        EXPECT_FALSE(shop->IsInitialized()) << "answered before its delay";
        shop->Update(0.1);
        ASSERT_TRUE(shop->IsInitialized());
        EXPECT_FALSE(shop->initializing);
        const IAP* small = shop->shopSettings.Find("pellix.coins.small");
        const IAP* huge = shop->shopSettings.Find("pellix.coins.huge");
        EXPECT_TRUE(small->isLoaded);
        EXPECT_EQ(small->localizedPrice, c.small);
        EXPECT_EQ(huge->localizedPrice, c.huge);
    }
}

TEST_F(Simulator, TheSigningKeyStaysInTheOwnersFile) {
    StartShop(shop_test::ShippedShop());
    ASSERT_TRUE(shop->IsInitialized());
    struct stat st {};
    ASSERT_EQ(stat((folder.path() / StoreSimulator::kDatabaseFile).c_str(), &st), 0);
    // The mask 077 picks the rights of group and others: mode 0600 gives 0, while 0644 gives 044.
    EXPECT_EQ(st.st_mode & 077, 0u) << "readable by others";
    auto pub = engine::Files::ReadText(folder.path() / StoreSimulator::kPublicKeyFile);
    ASSERT_TRUE(pub);
    EXPECT_NE(pub->find("BEGIN PUBLIC KEY"), std::string::npos);
    EXPECT_EQ(pub->find("PRIVATE"), std::string::npos);

    // The next start uses the same key: receipts of the first run still verify.
    const std::string first = *pub;
    // The shop owns the simulator, so this ends both. The fixture's simulator pointer must not be
    // used until StartShop sets it again.
    shop.reset();
    chmod((folder.path() / StoreSimulator::kDatabaseFile).c_str(), 0644);
    StartShop(shop_test::ShippedShop());
    EXPECT_EQ(engine::Files::ReadText(folder.path() / StoreSimulator::kPublicKeyFile), first);
    // The mode has to be read afresh, since st still holds the values from before the chmod.
    ASSERT_EQ(stat((folder.path() / StoreSimulator::kDatabaseFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "a widened file is narrowed again";
}

TEST_F(Simulator, AConfirmedPurchaseIsGrantedOnceAndConfirmed) {
    StartShop(shop_test::ShippedShop());
    std::vector<bool> outcomes;
    shop->BuyProduct("pellix.coins.small", [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_TRUE(outcomes.empty()) << "the outcome comes later";
    // Five frames of 0.1 seconds, more than the 0.1 second the store takes to answer. No decision
    // was pushed on the sheet, and it confirms in that case.
    Frames(5);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    // 300 coins to start with and 500 from the offer.
    EXPECT_EQ(Player().coins, 800);
    EXPECT_EQ(Player().purchases, std::vector<std::string>{"pellix.coins.small"});
    ASSERT_EQ(simulator->Transactions().size(), 1u);
    EXPECT_EQ(simulator->Transactions()[0].state, "consumed");
    // The ledger holds the store's transaction id, not the product id, so a later purchase of the
    // same coins can be told apart from a repeated delivery.
    EXPECT_EQ(ShopManager::LedgerTransactions(),
              std::vector<std::string>{simulator->Transactions()[0].transactionId});
    // A success is recorded under the offer's name, while the failures below carry the store's
    // product id.
    EXPECT_EQ(listener.events.back(), "purchased CoinsSmall");
    // Saved with the ledger.
    PlayerData stored;
    ASSERT_TRUE(stored.ReadJsonText(prefs->GetString("playerdata")));
    EXPECT_EQ(stored.coins, 800);
}

TEST_F(Simulator, WhatTheSheetAnswers) {
    struct Case {
        SheetDecision decision;
        const char* event;
    };
    const Case cases[] = {
        {SheetDecision::Cancel, "failed pellix.coins.small (cancelled)"},
        {SheetDecision::Fail, "failed pellix.coins.small (payment declined)"},
        {SheetDecision::AlreadyOwned, "failed pellix.coins.small (already owned)"},
    };
    StartShop(shop_test::ShippedShop());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Drops the "ready" of the start and the events of the round before, because the whole
        // list is compared below.
        listener.events.clear();
        sheet->Push(c.decision);
        std::vector<bool> outcomes;
        shop->BuyProduct("pellix.coins.small", [&](bool ok) { outcomes.push_back(ok); });
        Frames(5);
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(listener.events, std::vector<std::string>{c.event});
        EXPECT_EQ(Player().coins, 300);
        EXPECT_TRUE(simulator->Transactions().empty()) << "nothing charged";
    }
    // Not sold, or before the store is ready: false at once.
    std::vector<bool> outcomes;
    // No frames run here: the callback is called before BuyProduct returns.
    shop->BuyProduct("pellix.nosuchthing", [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(Simulator, AGrantThatCannotBeSavedStaysInTheStoreForTheNextStart) {
    StartShop(shop_test::ShippedShop());
    prefs->failWrites = true;
    std::vector<bool> outcomes;
    shop->BuyProduct("pellix.coins.medium", [&](bool ok) { outcomes.push_back(ok); });
    Frames(5);
    // The buyer is told false although the store holds a paid transaction. The purchase counts as
    // done only when the grant is saved.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(Player().coins, 300) << "the record in memory is rolled back with the failed save";
    EXPECT_TRUE(Player().purchases.empty());
    // The shop must not confirm before the save works: a consumed transaction would not be
    // delivered again, and the coins would be lost.
    ASSERT_EQ(simulator->Transactions().size(), 1u);
    EXPECT_EQ(simulator->Transactions()[0].state, "pending");

    // While it waits the store calls the product owned.
    listener.events.clear();
    // The callback may be null; the outcome then reaches only the listener.
    shop->BuyProduct("pellix.coins.medium", nullptr);
    Frames(3);
    EXPECT_EQ(listener.events,
              std::vector<std::string>{"failed pellix.coins.medium (already owned)"});

    // The next start delivers it again; now the save works.
    prefs->failWrites = false;
    shop.reset();
    listener.events.clear();
    StartShop(shop_test::ShippedShop());
    // 300 and 3000 coins. Nobody calls BuyProduct in this run, so the grant comes from the pending
    // transaction alone.
    EXPECT_EQ(Player().coins, 3300);
    // The listener belongs to the fixture and outlives the shop. It is added before
    // InitializePurchasing, so it hears "ready" first and the late grant after it.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"ready", "purchased CoinsMedium"}));
    EXPECT_EQ(simulator->Transactions()[0].state, "consumed");
    // And once only.
    shop.reset();
    // A third start finds the transaction consumed, so the coins stay at 3300.
    StartShop(shop_test::ShippedShop());
    EXPECT_EQ(Player().coins, 3300);
}

TEST_F(Simulator, AProductLeftOutOfTheCatalogueIsNotConfirmed) {
    StartShop(shop_test::ShippedShop());
    prefs->failWrites = true;
    // With writes failing this purchase ends up pending, which is the state the rest of the test
    // needs.
    shop->BuyProduct("pellix.coins.large", nullptr);
    Frames(5);
    prefs->failWrites = false;
    shop.reset();

    // A later catalogue without the offer: the purchase is neither granted nor confirmed.
    ShopSettings without = shop_test::ShippedShop();
    std::erase_if(without.IAPS,
                  [](const IAP& o) { return o.googlePlayID == "pellix.coins.large"; });
    StartShop(without);
    EXPECT_EQ(Player().coins, 300);
    ASSERT_EQ(simulator->Transactions().size(), 1u);
    // Pending is the right end here: the shop cannot tell what to grant for an unknown product,
    // and confirming it would use up the payment.
    EXPECT_EQ(simulator->Transactions()[0].state, "pending");
    shop.reset();
    // The offer is back: granted then.
    StartShop(shop_test::ShippedShop());
    // 300 and 7000 coins, two starts after the purchase was made.
    EXPECT_EQ(Player().coins, 7300);
}

TEST_F(Simulator, WithoutTheVerifyingKeyPurchasesWaitInTheStore) {
    auto store = std::make_unique<StoreSimulator>(SimulatorOptions());
    // The plain pointer is taken before the move below, which leaves store empty.
    simulator = store.get();
    shop = std::make_unique<ShopManager>(shop_test::ShippedShop(), std::move(store),
                                         folder.path() / "missing.pub");
    shop->InitializePurchasing();
    Frames(10);
    std::vector<bool> outcomes;
    shop->BuyProduct("pellix.coins.small", [&](bool ok) { outcomes.push_back(ok); });
    Frames(5);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(Player().coins, 300);
    // The payment went through but its receipt could not be verified, so nothing is granted and
    // the store keeps it. at() throws if the list is empty, where [] would read past its end.
    EXPECT_EQ(simulator->Transactions().at(0).state, "pending");
    // The setting fixed: the next start grants it.
    shop.reset();
    // StartShop passes the public key file the simulator writes, so the waiting receipt now
    // verifies.
    StartShop(shop_test::ShippedShop());
    EXPECT_EQ(Player().coins, 800);
}

TEST_F(Simulator, AFailedStartIsTriedAgainAtTheNextHomeStart) {
    auto options = SimulatorOptions();
    options.failInitialization = true;
    // StartShop runs its ten frames, so the failed answer has arrived when the flags are read.
    // Both must be down, because a raised initializing would mean a start still under way.
    StartShop(shop_test::ShippedShop(), options);
    EXPECT_FALSE(shop->IsInitialized());
    EXPECT_FALSE(shop->initializing) << "the shop would stay offline for the run";
    std::vector<bool> outcomes;
    // Without a ready store the refusal comes inside the call, as for an unknown product.
    shop->BuyProduct("pellix.coins.small", [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

}  // namespace

namespace {

// Uses no fixture, since it only starts the store and reads a price and buys nothing.
TEST(DesktopShop, StartsFromTheShippedFilesInTheDataFolder) {
    shop_test::ScratchFolder folder;
    std::ostringstream console;
    auto shop =
        MakeDesktopShop({folder.path(), DesignerData::DataDir(), "", "de_DE", nullptr}, console);
    // Any problem with the shipped files would be written to this stream, so it must stay empty.
    EXPECT_EQ(console.str(), "");
    shop->InitializePurchasing();
    // One second of frames, twice the start delay the other tests set.
    for (int i = 0; i < 10; ++i)
        shop->Update(0.1);
    ASSERT_TRUE(shop->IsInitialized());
    EXPECT_EQ(shop->shopSettings.Find("pellix.coins.medium")->localizedPrice, "5,49 €");
}

}  // namespace
