#include <algorithm>
#include <list>
#include "services/AdManager.h"
#include "services/Analytics.h"

#include "services/ServicesFixture.h"

using namespace Nimbrel;
using services_test::ServicesTest;

namespace {
class Facade : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Start();
    }
    // Plays a rewarded advert and returns the outcomes its callback saw.
    std::vector<bool>* Play() {
        auto* seen = &outcomes_.emplace_back();
        NimbrelManager::PlayRewarded([seen](bool ok) { seen->push_back(ok); });
        return seen;
    }
    std::list<std::vector<bool>> outcomes_;
};
}  // namespace

TEST_F(Facade, TwoLoadsServeTwoRewardedAdverts) {
    EXPECT_FALSE(NimbrelManager::RewardedAvailable());
    Deliver("AdManager", "OnRewardedLoaded");
    Deliver("AdManager", "OnRewardedLoaded");
    Deliver("AdManager", "OnRewardedLoaded");  // a third while both slots are set: no change
    EXPECT_TRUE(AdManager::instance->rewardedLoaded1);
    EXPECT_TRUE(AdManager::instance->rewardedLoaded2);
    Play();
    EXPECT_TRUE(NimbrelManager::RewardedAvailable());
    EXPECT_TRUE(NimbrelManager::RewardedPlaying());
    Deliver("AdManager", "OnRewardedClosed");
    Play();
    EXPECT_FALSE(NimbrelManager::RewardedAvailable());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowRewarded()"), 2);
}

TEST_F(Facade, OnlyTheFirstOutcomeAfterAStartCounts) {
    struct Case {
        const char* name;
        std::vector<const char*> messages;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"closed early", {"OnRewardedClosed"}, {false}},
        {"completed then closed", {"OnRewardedCompleted", "OnRewardedClosed"}, {true}},
        {"closed then completed", {"OnRewardedClosed", "OnRewardedCompleted"}, {false}},
        {"completed twice", {"OnRewardedCompleted", "OnRewardedCompleted"}, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* seen = Play();
        for (const char* m : c.messages)
            Deliver("AdManager", m);
        EXPECT_EQ(*seen, c.expected);
        EXPECT_FALSE(NimbrelManager::RewardedPlaying());
    }
    // An outcome with nothing playing reaches no callback.
    auto* idle = Play();
    Deliver("AdManager", "OnRewardedClosed");
    Deliver("AdManager", "OnRewardedClosed");
    EXPECT_EQ(*idle, std::vector<bool>{false});
}

TEST_F(Facade, ANewRewardedAdvertReplacesTheStoredCallback) {
    auto* first = Play();
    auto* second = Play();
    Deliver("AdManager", "OnRewardedCompleted");
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(*second, std::vector<bool>{true});
}

TEST_F(Facade, PluginCallsCarryTheirArgumentsInOrder) {
    NimbrelManager::ShowInterstitial();
    NimbrelManager::ShowBanner();
    NimbrelManager::HideBanner();
    NimbrelManager::LogFirebaseEvent("D3");
    NimbrelManager::SetFirebaseUserProperty("meta_version", "animal");
    NimbrelManager::IAP(990000, "EUR", "GPA.1");
    NimbrelManager::ShowNativeReview();
    NimbrelManager::FBDeepLinkCallback("pellix://x?c=1");
    NimbrelManager::Vibrate(40);
    NimbrelManager::AskForNotificationPermission();
    NimbrelManager::RegisterFCM();
    const std::vector<std::string> expected = {
        "ShowInterstitial()",
        "ShowBanner()",
        "HideBanner()",
        "LogFirebaseEvent(\"D3\")",
        "SetFirebaseUserProperty(\"meta_version\", \"animal\")",
        "IAP(990000, \"EUR\", \"GPA.1\")",
        "ShowNativeReview()",
        "FBDeferredAppLink(\"pellix://x?c=1\")",
        "Vibrate(40)",
        "AskForNotificationPermission()"};
    EXPECT_EQ(calls, expected);
}

TEST_F(Facade, InitializeTwiceCreatesNothingNew) {
    auto* analytics = Analytics::instance;
    auto* ads = AdManager::instance;
    auto* plugin = NimbrelManager::nimbrelManager.get();
    NimbrelManager::Initialize();
    EXPECT_EQ(Analytics::instance, analytics);
    EXPECT_EQ(AdManager::instance, ads);
    EXPECT_EQ(NimbrelManager::nimbrelManager.get(), plugin);
    EXPECT_EQ(analytics->userData.sessionCount, 1);  // the session was counted once
}

TEST_F(Facade, DuplicateComponentsStayInert) {
    AdManager second;
    EXPECT_FALSE(second.IsLive());
    Deliver("AdManager", "OnRewardedLoaded");
    EXPECT_FALSE(second.rewardedLoaded1);
    EXPECT_TRUE(AdManager::instance->rewardedLoaded1);
}

TEST_F(Facade, RemoteConfigurationFirstDeliveryWins) {
    EXPECT_FALSE(NimbrelManager::IsRemoteConfigReady());
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "");
    Deliver("NimbrelManager", "RemoteConfigCallback",
            R"({"speed_slow":"0.5","first_level_to_menu":4,"meta":false,"x":1.25,"o":{"a":1}})");
    Deliver("NimbrelManager", "RemoteConfigCallback", R"({"speed_slow":"9","new":"1"})");
    EXPECT_TRUE(NimbrelManager::IsRemoteConfigReady());
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "0.5");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("first_level_to_menu"), "4");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("meta"), "false");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("x"), "1.25");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("o"), R"({"a":1})");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("new"), "");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("level12"), "");
}

TEST_F(Facade, UnreadableRemoteConfigurationCountsAsArrived) {
    Deliver("NimbrelManager", "RemoteConfigCallback", "[1,2");
    EXPECT_TRUE(NimbrelManager::IsRemoteConfigReady());
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "");
}

TEST(FacadeBeforeInitialize, AnswersWithoutComponents) {
    NimbrelManager::Shutdown();
    EXPECT_FALSE(NimbrelManager::IsRemoteConfigReady());
    EXPECT_FALSE(NimbrelManager::RewardedAvailable());
    EXPECT_FALSE(NimbrelManager::RewardedPlaying());
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("meta"), "");
    NimbrelManager::ShowInterstitial();
    NimbrelManager::GA("Menu", "", "", 0);
    NimbrelManager::GameAnalyticsUpdateCurrency("Coin", 5, "a", "b");
    bool called = false;
    NimbrelManager::PlayRewarded([&](bool) { called = true; });
    EXPECT_FALSE(called);
    NimbrelManager::onRewardedCompleted = nullptr;
}

TEST(MessageQueue, DeliversBetweenFramesInOrder) {
    MessageQueue::Reset();
    std::vector<std::string> got;
    MessageQueue::Register("R", [&](const std::string& m, const std::string& d) {
        got.push_back(m + ":" + d);
        if (m == "a") MessageQueue::Post("R", "later", "");  // waits for the next frame
    });
    MessageQueue::Post("R", "a", "1");
    MessageQueue::Post("Nobody", "x", "");
    MessageQueue::Post("R", "b", "2");
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(MessageQueue::DispatchPending(), 2u);
    EXPECT_EQ(got, (std::vector<std::string>{"a:1", "b:2"}));
    EXPECT_EQ(MessageQueue::DispatchPending(), 1u);
    EXPECT_EQ(got.back(), "later:");
    MessageQueue::Reset();
}
