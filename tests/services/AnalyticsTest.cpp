/*
 * Runs the game's service layer through NimbrelManager and checks what it leaves behind: stored
 * preferences, recorded plugin calls and queued analytics events. The fixture imitates launches by
 * shutting the services down and starting them again over the same preferences and a clock the
 * test sets, so what one launch stores shapes the next. Time within a launch passes only through
 * Update calls. The ServiceSettings tests at the end need no running services; they load settings
 * from a data folder, the environment and a package, and check which source wins and which values
 * are dropped.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/Assets.h"
#include "services/Analytics.h"
#include "services/ServicesFixture.h"
#include "services/TempDir.h"

using namespace Nimbrel;
using services_test::kMay17Noon;
using services_test::ServicesTest;
using services_test::TempDir;

namespace {
// The test clock `now` counts milliseconds, and so does this.
constexpr int64_t kDay = 86'400'000;

// `prefs` and `now` carry over from one Launch to the next within a test, while `calls` starts
// empty each time.
class AnalyticsTest : public ServicesTest {
protected:
    // A launch of the game: a new process reading the same preferences.
    void Launch(Nimbrel::ServicesEnvironment env = {}) {
        NimbrelManager::Shutdown();
        // Cleared after the shutdown and before the start, so that D3Sent speaks of the current
        // launch alone.
        calls.clear();
        Start(std::move(env));
        NimbrelManager::Update(0.016f);  // the first frame
    }
    // The recorded call must match this text exactly. Any number above zero counts, so a repeat
    // shows up only by asking again after another launch.
    bool D3Sent() const {
        return std::count(calls.begin(), calls.end(), "LogFirebaseEvent(\"D3\")") > 0;
    }

    // Keys set and a data folder: GameAnalytics events are queued (the collector is never up).
    Nimbrel::ServicesEnvironment WithKeys() {
        Nimbrel::ServicesEnvironment env;
        env.dataFolder = dir.path;
        env.settings.gameAnalyticsGameKey = "game1";
        env.settings.gameAnalyticsSecretKey = "s3cret";
        // A loopback address is the one kind of plain http that the address rule lets through, as
        // the ServiceSettings tests below show.
        env.settings.gameAnalyticsEndpoint = "http://127.0.0.1:9";
        return env;
    }
    // Reading leaves the events in the queue, so a later call returns the earlier ones again,
    // oldest first. At most 100 are looked at.
    std::vector<nlohmann::json> Queued() {
        std::vector<nlohmann::json> out;
        for (auto& e : Analytics::instance->Queue().Peek(GameAnalyticsClient::kSink, 100)) {
            auto j = nlohmann::json::parse(e.payload);
            if (j["category"] != "user") out.push_back(j);  // the session start
        }
        return out;
    }
    TempDir dir;
};
}  // namespace

// The first launch counts as session 1 and the three later ones bring it to 4. The install date
// stays at 17 May although the clock has moved on five days.
TEST_F(AnalyticsTest, SessionCountAndInstallDate) {
    Launch();
    EXPECT_TRUE(Analytics::instance->firstOpenEver);
    EXPECT_EQ(prefs->GetString("nimbreldata"),
              R"({"NimbrelId":"","token":"","installDate":"2023-05-17","sessionCount":1})");
    now += 5 * kDay;
    Launch();
    Launch();
    Launch();
    EXPECT_FALSE(Analytics::instance->firstOpenEver);
    EXPECT_EQ(prefs->GetString("nimbreldata"),
              R"({"NimbrelId":"","token":"","installDate":"2023-05-17","sessionCount":4})");
}

TEST_F(AnalyticsTest, UnreadableUserRecordIsKeptAside) {
    prefs->SetString("nimbreldata", "{not json");
    Launch();
    // A damaged record still proves an earlier run, so this is not a first open even though the
    // session count starts over at 1.
    EXPECT_FALSE(Analytics::instance->firstOpenEver);
    EXPECT_EQ(prefs->GetString("nimbreldata.unreadable"), "{not json");
    EXPECT_EQ(Analytics::instance->userData.sessionCount, 1);
    EXPECT_FALSE(D3Sent());  // no install day, no D3
}

// Each launch sets the bad record aside and writes a fresh one, which the test then spoils again.
// The first copy gets the plain name, the second a name with the clock's seconds, and the third,
// in the same second because `now` stands still, a further "_2".
TEST_F(AnalyticsTest, SecondUnreadableUserRecordDoesNotOverwriteTheFirstCopy) {
    prefs->SetString("nimbreldata", "{first");
    Launch();
    // This is valid JSON but not an object, and it is treated as unreadable all the same.
    prefs->SetString("nimbreldata", "[\"second\"]");
    Launch();
    prefs->SetString("nimbreldata", "third");
    Launch();
    EXPECT_EQ(prefs->GetString("nimbreldata.unreadable"), "{first");
    const std::string stamped = "nimbreldata.unreadable_" + std::to_string(now / 1000);
    EXPECT_EQ(prefs->GetString(stamped), "[\"second\"]");
    EXPECT_EQ(prefs->GetString(stamped + "_2"), "third");
    EXPECT_EQ(Analytics::instance->userData.sessionCount, 1);
}

// What the native plugin delivers is outside text too: too deep a record, or one that is not an
// object, leaves the built-in values; nested values within the limit read as their JSON text.
TEST_F(AnalyticsTest, RemoteConfigurationThatCannotBeReadLeavesBuiltInValues) {
    const std::string nested = std::string(63, '[') + std::string(63, ']');  // 64 with the object
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"level5\":" + std::string(100000, '[') + std::string(100000, ']') + "}", ""},
        {"{\"level5\":\"x\"", ""},
        {"[\"level5\"]", ""},
        {"", ""},
        {"{\"level5\":" + nested + "}", nested},
        {R"({"level5":"slow"})", "slow"},
    };
    // Launching anew for each case keeps a value delivered in one from answering for the next.
    for (const auto& [text, value] : cases) {
        Launch();
        Deliver("NimbrelManager", "RemoteConfigCallback", text);
        // The configuration counts as ready even when its text was refused, so code waiting for it
        // can go on with the built-in values.
        EXPECT_TRUE(NimbrelManager::IsRemoteConfigReady());
        EXPECT_EQ(NimbrelManager::GetRemoteConfig("level5"), value) << text.substr(0, 40);
    }
}

// Stored records are outside text: a "nimbreldata" too deep to read is kept aside like any
// other unreadable record.
TEST_F(AnalyticsTest, DeeplyNestedUserRecordIsKeptAside) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    prefs->SetString("nimbreldata", deep);
    Launch();
    // The copy is the original text, byte for byte, not something parsed and written out again.
    EXPECT_EQ(prefs->GetString("nimbreldata.unreadable"), deep);
    EXPECT_EQ(Analytics::instance->userData.sessionCount, 1);
}

// Days are counted from the start of the install day, not from the moment of installing. Installed
// at 23:59 on 17 May, the game passes the edge at 00:00 on 20 May, only two days and one minute
// later.
TEST_F(AnalyticsTest, D3IsSentOnceMoreThanThreeDaysAfterTheInstallDay) {
    // Installed on 17 May at 23:59 UTC; the edge is 20 May 00:00 UTC exactly.
    const int64_t may17Midnight = kMay17Noon - kDay / 2;
    now = may17Midnight + kDay - 60'000;
    Launch();
    struct Case {
        int64_t at;
        bool sent;
    };
    // The order matters, as the cases share their preferences: the last one stays silent only
    // because the one before it has already sent the event.
    const Case cases[] = {
        {may17Midnight + 3 * kDay - 1, false},
        {may17Midnight + 3 * kDay, false},  // exactly 3.0 days does not count
        {may17Midnight + 3 * kDay + 1, true},
        {may17Midnight + 9 * kDay, false},  // never again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        now = c.at;
        Launch();
        EXPECT_EQ(D3Sent(), c.sent);
    }
    // This stored flag is what later launches go by to keep from sending again.
    EXPECT_EQ(prefs->GetInt("D3"), 1);
}

// The parameter's name plays no part: "c" serves as well as "campaign". The value runs from the
// first "=" to the next one, so "c=a&b=c" gives "a&b".
TEST_F(AnalyticsTest, DeepLinkCampaigns) {
    struct Case {
        const char* link;
        const char* campaign;  // null: ignored
    };
    const Case cases[] = {
        {"https://pellix.example/open?campaign=spring_sale", "spring_sale"},
        {"pellix://x?c=a&b=c", "a&b"},
        {"pellix://x?c=", ""},
        {"?campaign=x", nullptr},  // "?" at position 0
        {"pellix://x/campaign", nullptr},
        {"pellix://x?campaign", nullptr},
        {"a=b?c=d", nullptr},  // the first "=" lies before the "?"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Preferences outlive a launch, so without this a campaign from an earlier case would make
        // an ignored link look accepted.
        prefs->DeleteKey("fb_install");
        Launch();
        Deliver("NimbrelManager", "FBDeepLinkCallback", c.link);
        EXPECT_EQ(prefs->HasKey("fb_install"), c.campaign != nullptr);
        if (c.campaign) {
            EXPECT_EQ(prefs->GetString("fb_install"), c.campaign);
        }
    }
}

// A negative amount becomes a Sink event and a positive one a Source event, both carrying the size
// without the sign: -5 is queued as 5. Zero queues nothing.
TEST_F(AnalyticsTest, CurrencyEventsFollowTheSignOfTheAmount) {
    Launch(WithKeys());
    NimbrelManager::GameAnalyticsUpdateCurrency("Coin", 0, "shop", "pack1");
    EXPECT_TRUE(Queued().empty());
    NimbrelManager::GameAnalyticsUpdateCurrency("Coin", -5, "booster", "BoosterA");
    NimbrelManager::GameAnalyticsUpdateCurrency("Coin", 120, "shop", "pack1");
    auto q = Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]["category"], "resource");
    EXPECT_EQ(q[0]["event_id"], "Sink:Coin:booster:BoosterA");
    EXPECT_EQ(q[0]["amount"], 5.0);
    EXPECT_EQ(q[1]["event_id"], "Source:Coin:shop:pack1");
    EXPECT_EQ(q[1]["amount"], 120.0);
}

// The design event is queued at once and so comes first, although it was requested after the
// progression event.
TEST_F(AnalyticsTest, ProgressionIsSentTwoSecondsOfGameTimeLater) {
    Launch(WithKeys());
    NimbrelManager::GameAnalyticsProgression(GAProgressionStatus::Complete, "level_12", "", "",
                                             3400);
    NimbrelManager::GameAnalyticsDesign("level_start:12", 0);
    for (int i = 0; i < 19; ++i)
        NimbrelManager::Update(0.1f);  // 1.9 s
    EXPECT_EQ(Queued().size(), 1u);
    // Twenty steps of 0.1f need not add up to exactly 2 seconds, so a second step to about 2.1
    // makes sure the delay is over.
    NimbrelManager::Update(0.1f);
    NimbrelManager::Update(0.1f);
    auto q = Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]["category"], "design");
    EXPECT_EQ(q[0]["event_id"], "level_start:12");
    EXPECT_EQ(q[1]["category"], "progression");
    EXPECT_EQ(q[1]["event_id"], "Complete:level_12");
    EXPECT_EQ(q[1]["score"], 3400);
    EXPECT_EQ(q[1]["session_num"], 1);
}

TEST_F(AnalyticsTest, ADevelopmentRunSendsNoDesignOrProgressionEvents) {
    auto env = WithKeys();
    env.developmentRun = true;
    Launch(std::move(env));
    NimbrelManager::GameAnalyticsDesign("x", 1);
    NimbrelManager::GameAnalyticsProgression(GAProgressionStatus::Start, "a", "", "", 0);
    // Three seconds of game time pass, longer than the two-second delay, so a progression event
    // that was merely waiting would have appeared by now.
    for (int i = 0; i < 30; ++i)
        NimbrelManager::Update(0.1f);
    EXPECT_TRUE(Queued().empty());
}

// A data folder alone is not enough: without keys the queue is not opened and its database file is
// not created.
TEST_F(AnalyticsTest, WithoutKeysNothingIsQueued) {
    Nimbrel::ServicesEnvironment env;
    env.dataFolder = dir.path;
    Launch(std::move(env));
    NimbrelManager::GameAnalyticsDesign("level_start:1", 0);
    NimbrelManager::GameAnalyticsUpdateCurrency("Coin", 5, "a", "b");
    NimbrelManager::GA("Menu", "", "", 0);
    EXPECT_FALSE(Analytics::instance->Queue().IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/analytics.db"));
}

TEST(ServiceSettings, FileThenEnvironmentAndUnsafeValuesDropped) {
    TempDir dir;
    {
        std::ofstream(dir.path + "/services.json")
            << R"j({"gameAnalytics":{"gameKey":"k1","secretKey":"from-file","endpoint":"http://collector.example"},
                  "googleAnalytics":{"androidTrackingCode":"UA-12-3"},
                  "termsUrl":"https://terms.example/t","privacyUrl":"javascript:alert(1)"})j";
    }
    // The file names a secret as well, so the result below shows that the environment wins over
    // it.
    setenv("PELLIX_GAMEANALYTICS_SECRET_KEY", "from-env", 1);
    auto s = ServiceSettings::Load(dir.path);
    // Removed right after the load, since the variable belongs to the whole process and would
    // reach later loads and tests.
    unsetenv("PELLIX_GAMEANALYTICS_SECRET_KEY");
    EXPECT_EQ(s.gameAnalyticsGameKey, "k1");
    EXPECT_EQ(s.gameAnalyticsSecretKey, "from-env");
    EXPECT_EQ(s.gameAnalyticsEndpoint, "");  // plain http to another machine
    // Both keys are present, so it is the dropped endpoint that switches GameAnalytics off.
    EXPECT_FALSE(s.GameAnalyticsEnabled());
    EXPECT_TRUE(s.GoogleAnalyticsEnabled());
    EXPECT_EQ(s.termsUrl, "https://terms.example/t");
    EXPECT_EQ(s.privacyUrl, "");
    EXPECT_FALSE(ServiceSettings::Load("").GameAnalyticsEnabled());  // nothing built in
    EXPECT_FALSE(ServiceSettings::Load("").GoogleAnalyticsEnabled());
    // A valid code has two numbers, as in UA-12-3, with nothing after the second one.
    for (const char* bad : {"UA-", "UA-1", "UA-1-", "UA-x-2", "G-123", "UA-1-2&x=y"})
        EXPECT_FALSE(IsTrackingCode(bad)) << bad;
    EXPECT_TRUE(IsAllowedServiceUrl("http://127.0.0.1:8080/x"));
    // The loopback address is only the beginning of this host name, so the rule has to compare the
    // whole host and not a prefix.
    EXPECT_FALSE(IsAllowedServiceUrl("http://127.0.0.1.evil.example/"));
}

// A package carries only the site's public addresses: the player's data folder and the
// environment win over it, keys in it are ignored, and its addresses pass the same rule.
TEST(ServiceSettings, ThePackageGivesPublicAddressesOnly) {
    // A package holding a single file whose text the test can change between loads; any other name
    // is reported as absent.
    class OnePackageFile final : public pellix::engine::AssetReader {
    public:
        std::string text;
        std::optional<std::string> Read(std::string_view name) override {
            if (name == "data/site.json") return text;
            return std::nullopt;
        }
        std::vector<std::string> List(std::string_view) override { return {}; }
    };
    auto package = std::make_shared<OnePackageFile>();
    package->text = R"j({"termsUrl":"https://site.example/terms",
        "privacyUrl":"https://site.example/privacy", "remoteConfigUrl":"ftp://site.example/rc",
        "gameAnalytics":{"gameKey":"shipped","secretKey":"shipped"}})j";
    // The reader is shared by the whole process. The test keeps its own pointer to the same
    // object, so changing `text` later changes what the next load reads.
    pellix::engine::Assets::SetReader(package);
    TempDir dir;
    {
        std::ofstream(dir.path + "/services.json")
            << R"j({"privacyUrl":"https://operator.example/privacy"})j";
    }
    const ServiceSettings s = ServiceSettings::Load(dir.path);
    EXPECT_EQ(s.termsUrl, "https://site.example/terms");
    EXPECT_EQ(s.privacyUrl, "https://operator.example/privacy") << "the data folder wins";
    EXPECT_EQ(s.remoteConfigUrl, "") << "the address rule applies to the package's too";
    EXPECT_EQ(s.gameAnalyticsGameKey, "");
    EXPECT_EQ(s.gameAnalyticsSecretKey, "");

    // No text, an array, a cut-off object and a number in place of a string each leave the address
    // empty. Load gets no data folder here, so no file there can fill it in.
    for (const char* broken : {"", "[1,2]", "{\"termsUrl\":", "{\"termsUrl\":7}"}) {
        package->text = broken;
        EXPECT_EQ(ServiceSettings::Load("").termsUrl, "") << broken;
    }
    // Without this, settings loaded by later tests would still see the package. The checks above
    // are EXPECTs, which do not leave the test early, so this line is reached after a failed one.
    pellix::engine::Assets::SetReader(nullptr);
}

// Trailing slashes come off an endpoint before the address rule looks at it, so what is left is
// an address that passed (found by the services settings fuzzer: "https:///" became "https:").
TEST(ServiceSettings, EndpointsAreCheckedAfterTheirTrailingSlashesGo) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https:///", ""},
        {"https:////", ""},
        {"https://api.example.com///", "https://api.example.com"},
        {"http://127.0.0.1:9/", "http://127.0.0.1:9"},
    };
    for (const auto& [given, kept] : cases) {
        TempDir dir;
        // The inner pairs in double braces become JSON objects. The temporary stream closes with
        // the statement, so the file is complete before Load reads it.
        std::ofstream(dir.path + "/services.json") << nlohmann::json{
            {"gameAnalytics", {{"endpoint", given}}},
            {"googleAnalytics", {{"endpoint", given}}}}.dump();
        const auto s = ServiceSettings::Load(dir.path);
        EXPECT_EQ(s.gameAnalyticsEndpoint, kept) << given;
        EXPECT_EQ(s.googleAnalyticsEndpoint, kept) << given;
    }
}
