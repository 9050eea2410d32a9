// The Android store's side of the plugin messages, without a JVM: what a broken or hostile
// message does. (The calls themselves are proven against Java in tests/services/jvm.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ShopFixture.h"
#include "services/MessageQueue.h"
#include "services/Settings.h"
#include "shop/AndroidInAppStore.h"

using namespace pellix;

namespace {

// Drives AndroidInAppStore with a recorder at each end: one keeps the names of the methods the
// store calls on the plugin, the other the events it raises for its listener. Messages to the
// store are posted to a queue and handled together when it is dispatched, so both records can be
// compared with exact lists. A second test checks how the verifying key's path is chosen from the
// settings file, the environment and the data folder.
struct Calls : Nimbrel::NativePlugin {
    std::vector<std::string> made;
    void Call(std::string_view method, std::initializer_list<Nimbrel::PluginArg>) override {
        made.emplace_back(method);
    }
};

struct Events : InAppStoreListener {
    std::vector<std::string> seen;
    void OnInitialized() override { seen.push_back("initialized"); }
    void OnInitializeFailed(InitializationFailureReason, const std::string& m) override {
        seen.push_back("init failed: " + m);
    }
    // Pending tells the store that the goods are not granted yet, so it must not consume the
    // purchase; the expected plugin calls below depend on this answer.
    PurchaseProcessingResult ProcessPurchase(const StorePurchase& p) override {
        seen.push_back("delivered " + p.transactionId);
        return PurchaseProcessingResult::Pending;
    }
    void OnPurchaseFailed(const std::string& id, PurchaseFailureReason r) override {
        seen.push_back("failed " + id + " (" + ToString(r) + ")");
    }
};

TEST(AndroidStore, BrokenMessagesAreIgnoredAndPendingIsNotConsumed) {
    Nimbrel::MessageQueue::Reset();
    Calls plugin;
    Events events;
    AndroidInAppStore store(&plugin);
    // Asking too early leaves no trace: neither list checked at the end holds a purchase call or a
    // failure for it.
    store.InitiatePurchase("pellix.a");  // before the store is up
    store.Initialize(&events, {"pellix.a"});
    const std::string bomb(100000, '[');
    for (const auto& [method, data] : std::vector<std::pair<std::string, std::string>>{
             {"OnStoreInitialized", bomb},
             {"OnStoreInitialized", "{\"id\":\"pellix.a\"}"},  // not a list: no start
             {"OnPurchaseDelivered", "[1]"},
             {"OnPurchaseDelivered", "{\"productId\":\"pellix.a\"}"},  // no transaction
             {"OnStoreInitialized", "[{\"id\":\"pellix.a\",\"available\":true,\"price\":\"1\"}]"},
             {"OnPurchaseDelivered", "{\"productId\":\"pellix.a\",\"transactionId\":\"T\"}"},
             {"OnStorePurchaseFailed", "{\"productId\":\"pellix.a\",\"reason\":\"odd\"}"},
         })
        Nimbrel::MessageQueue::Post(AndroidInAppStore::kReceiver, method, data);
    Nimbrel::MessageQueue::DispatchPending();
    // Seven messages give three events: the first four are dropped, the proper list starts the
    // store, and the reason "odd" still reaches the listener, as unknown.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"initialized", "delivered T",
                                                     "failed pellix.a (unknown)"}));
    EXPECT_EQ(plugin.made, std::vector<std::string>{"StoreInitialize"}) << "Pending: no consume";
    Nimbrel::MessageQueue::Reset();
}

TEST(StoreKeySetting, TheFileOrTheEnvironmentNamesTheVerifyingKey) {
    shop_test::ScratchFolder folder;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(folder.path() / "services.json")
        << R"({"store": {"verifyingKeyFile": "/etc/pellix/store.pub"}})";
    unsetenv("PELLIX_STORE_VERIFYING_KEY_FILE");
    auto s = Nimbrel::ServiceSettings::Load(folder.path().string());
    EXPECT_EQ(s.storeVerifyingKeyFile, "/etc/pellix/store.pub");
    EXPECT_EQ(StoreVerifyingKeyFile(s.storeVerifyingKeyFile, "/data"), "/etc/pellix/store.pub");
    EXPECT_EQ(StoreVerifyingKeyFile("", "/data"), "/data/store_simulator_key.pub");
    // The environment wins over the file, which still names /etc/pellix/store.pub here.
    setenv("PELLIX_STORE_VERIFYING_KEY_FILE", "/run/key.pub", 1);
    EXPECT_EQ(Nimbrel::ServiceSettings::Load(folder.path().string()).storeVerifyingKeyFile,
              "/run/key.pub");
    unsetenv("PELLIX_STORE_VERIFYING_KEY_FILE");
}

}  // namespace
