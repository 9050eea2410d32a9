// The analytics clients against a collector on 127.0.0.1: signature, payloads, batching, retry
// with back-off, and delivery across a killed sender.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <set>

#include "services/Analytics.h"
#include "services/GameAnalyticsClient.h"
#include "services/ServicesFixture.h"
#include "services/TempDir.h"
#include "services/TestCollector.h"

using namespace Nimbrel;
using services_test::PumpUntil;
using services_test::ServicesTest;
using services_test::TempDir;
using services_test::TestCollector;

namespace {
// Both endpoints lead to the one collector, so a test sees GameAnalytics batches and Google
// Analytics hits side by side. The game key comes back in the request path, appVersion as "build"
// in the events and "av" in the hits.
ServiceSettings Keys(const TestCollector& c) {
    ServiceSettings s;
    s.gameAnalyticsGameKey = "game-key-1";
    s.gameAnalyticsSecretKey = "test-secret";
    s.gameAnalyticsEndpoint = c.Url();
    s.androidTrackingCode = "UA-1234-5";
    s.googleAnalyticsEndpoint = c.Url();
    s.appVersion = "1.2.3";
    return s;
}

// The data folder and the collector belong to the fixture and not to a launch. Calling Launch
// twice in one test therefore acts like restarting the game: events still queued on disk are found
// again, and the collector remembers what it has already received.
class Collector : public ServicesTest {
protected:
    // Shuts down whatever runs before starting again with the same folder, so it can be called at
    // any point of a test. Pointers to the client or its sender taken before a launch must be
    // fetched again after it.
    void Launch() {
        NimbrelManager::Shutdown();
        ServicesEnvironment env;
        env.dataFolder = dir.path;
        env.settings = Keys(collector);
        env.http = &http;
        Start(std::move(env));
    }
    // Runs frames until done holds. Flushing on every turn keeps a test from waiting for the
    // dispatch period, and the check on instance lets the loop run when no analytics exist.
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil(done, [] {
            if (Analytics::instance) Analytics::instance->Flush();
            NimbrelManager::Update(0.016f);
        });
    }
    TestCollector collector;
    TempDir dir;
    pellix::engine::Http http;
};
}  // namespace

TEST(GameAnalyticsSignature, IsBase64OfHmacSha256) {
    // RFC 4231 test case 2.
    EXPECT_EQ(GameAnalyticsSignature("what do ya want for nothing?", "Jefe"),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
}

TEST_F(Collector, GameAnalyticsBatchIsSignedAndCarriesEveryEvent) {
    // The clock is in milliseconds and client_ts in whole seconds: 1700000000123 becomes
    // 1700000000, with the rest cut off. It is set before Launch so that the session start is
    // stamped from the same clock.
    now = 1700000000123;
    Launch();
    NimbrelManager::GameAnalyticsDesign("level_start:7", 2.5f);
    NimbrelManager::GameAnalyticsUpdateCurrency("BonusA", 3, "shop", "offer");
    NimbrelManager::GameAnalyticsProgression(GAProgressionStatus::Fail, "level_7", "", "", 120);
    // 25 frames of 0.1 s make 2.5 s, enough to pass the two seconds the progression is held back,
    // with room for rounding.
    for (int i = 0; i < 25; ++i)
        NimbrelManager::Update(0.1f);  // the progression's 2 s
    // Four events: the session start queued by the launch, then design, currency and progression.
    ASSERT_TRUE(Pump([&] { return collector.GameAnalyticsEvents().size() == 4; }));
    // The collector lists an event before the client has handled the answer, so the queue empties
    // a little later and needs a wait of its own.
    ASSERT_TRUE(Pump([&] { return Analytics::instance->Queue().Count() == 0; }));

    EXPECT_EQ(collector.InitAccepted(), 1);  // signed, before any event
    auto reqs = collector.Requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs[0].path, "/v2/game-key-1/events");
    EXPECT_TRUE(reqs[0].signatureOk);
    auto ev = collector.GameAnalyticsEvents();
    EXPECT_EQ(ev[0]["category"], "user");  // the session start comes first
    // Without the session start the indices shift down by one, and the loop below checks just the
    // three events the test has sent.
    ev.erase(ev.begin());
    EXPECT_EQ(ev[0]["category"], "design");
    EXPECT_EQ(ev[0]["event_id"], "level_start:7");
    EXPECT_EQ(ev[0]["value"], 2.5);
    EXPECT_EQ(ev[1]["event_id"], "Source:BonusA:shop:offer");
    // The two empty progression parts leave no trailing colons behind.
    EXPECT_EQ(ev[2]["event_id"], "Fail:level_7");
    for (auto& e : ev) {
        EXPECT_EQ(e["v"], 2);
        EXPECT_EQ(e["build"], "1.2.3");
        EXPECT_EQ(e["client_ts"], 1700000000);
        EXPECT_EQ(e["session_num"], 1);
        EXPECT_EQ(e["session_id"], ev[0]["session_id"]);
        EXPECT_FALSE(e["user_id"].get<std::string>().empty());
    }
}

TEST_F(Collector, GoogleAnalyticsScreenViewsAndEvents) {
    Launch();
    // With neither action nor label the call becomes a screen view; the next one names an action
    // and becomes an event.
    NimbrelManager::GA("Menu", "", "", 0);
    NimbrelManager::GA("facebookads", "fb_install", "spring sale", 0);
    ASSERT_TRUE(Pump([&] { return collector.Hits().size() == 2; }));
    auto hits = collector.Hits();
    EXPECT_EQ(hits[0]["t"], "screenview");
    EXPECT_EQ(hits[0]["cd"], "Menu");
    EXPECT_EQ(hits[0]["sc"], "start");
    EXPECT_EQ(hits[1]["t"], "event");
    EXPECT_EQ(hits[1]["ec"], "facebookads");
    EXPECT_EQ(hits[1]["ea"], "fb_install");
    EXPECT_EQ(hits[1]["el"], "spring sale");
    // A value of zero is still sent as "0" and not left out.
    EXPECT_EQ(hits[1]["ev"], "0");
    for (auto& h : hits) {
        EXPECT_EQ(h["v"], "1");
        EXPECT_EQ(h["tid"], "UA-1234-5");
        EXPECT_EQ(h["aip"], "1");
        EXPECT_EQ(h["av"], "1.2.3");
        EXPECT_EQ(h["an"], "Pellix");
        EXPECT_EQ(h["aid"], "orvelan.pellix");
        EXPECT_EQ(h["cid"], hits[0]["cid"]);
        EXPECT_FALSE(h["z"].empty());
        EXPECT_TRUE(h.count("qt"));
    }
    // Keys() sets none of these four, so they are the values in force when the settings say
    // nothing about them.
    const auto& cfg = Analytics::instance->googleAnalytics->Config();
    EXPECT_EQ(cfg.sessionTimeout, 1800);
    EXPECT_EQ(cfg.dispatchPeriod, 5);
    EXPECT_EQ(cfg.sampleFrequency, 100);
    EXPECT_EQ(cfg.logLevel, GoogleAnalyticsConfig::LogLevel::Warning);
}

TEST_F(Collector, AStoredInstallCampaignIsReportedOnTheFirstFrame) {
    // The campaign has to be stored before the launch, because the first frame is the one that
    // reports it.
    prefs->SetString("fb_install", "spring_sale");
    Launch();
    NimbrelManager::Update(0.016f);
    NimbrelManager::Update(0.016f);  // once per process, not per frame
    ASSERT_TRUE(Pump([&] { return !collector.Hits().empty(); }));
    // Another 20 frames, about a third of a second, run after the hit has arrived, so the exact
    // count below covers more than the frames that produced it.
    for (int i = 0; i < 20; ++i)
        NimbrelManager::Update(0.016f);
    auto hits = collector.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["t"], "event");
    EXPECT_EQ(hits[0]["ec"], "facebookads");
    EXPECT_EQ(hits[0]["ea"], "fb_install");
    EXPECT_EQ(hits[0]["el"], "spring_sale");
}

TEST_F(Collector, ServerErrorsKeepTheEventsAndBackOff) {
    // One status is used up per batch, in order. The fourth request finds the list empty and is
    // accepted.
    collector.AnswerWith({500, 503, 500});
    testing::internal::CaptureStderr();
    Launch();
    NimbrelManager::GameAnalyticsDesign("a", 0);
    NimbrelManager::GameAnalyticsDesign("b", 0);
    auto* sender = Analytics::instance->GameAnalyticsClientOrNull()->Sender();
    // The first waits shrink to hundredths of a second, so the three retries fit into a few frames
    // of 0.016 s.
    sender->backoffBase = 0.01;
    // Three is a passing state: the next success sets the counter back to 0, as checked further
    // down.
    ASSERT_TRUE(Pump([&] { return sender->ConsecutiveFailures() == 3; }));
    EXPECT_EQ(Analytics::instance->Queue().Count(), 3u);  // nothing lost
    ASSERT_TRUE(Pump([&] { return collector.GameAnalyticsEvents().size() == 3; }));
    ASSERT_TRUE(Pump([&] { return Analytics::instance->Queue().Count() == 0; }));
    // Three failures and one success. The session start, "a" and "b" share a batch; separate
    // requests would give a higher count.
    EXPECT_EQ(collector.RequestCount(), 4u);
    EXPECT_EQ(sender->ConsecutiveFailures(), 0);
    // A batch answered with an error does not count as received, so each id shows one receipt
    // despite four requests.
    for (auto& [id, n] : collector.Receipts())
        EXPECT_EQ(n, 1) << id;
}

// With a base of 2 s and a cap of 40 s the full waits are 2, 4, 8, 16, 32, 40, 40 and 40 s; the
// sixth would be 64 without the cap. Jitter picks a wait between half of that and all of it, so
// failure 3 waits 4 to 8 s.
TEST(EventSenderBackOff, WaitsDoubleUpToTheCapWithJitter) {
    TestCollector collector;
    collector.AnswerWith(std::vector<int>(8, 500));
    TempDir dir;
    EventQueue q;
    ASSERT_TRUE(q.Open(dir.path + "/q.db"));
    q.Enqueue("s", "id-1", "x", 0);
    pellix::engine::Http http;
    // The sender leaves the form of a request to this function. A fixed body is enough here, since
    // only the timing matters.
    EventSender sender(q, http, "s", [&](const std::vector<QueuedEvent>&, int64_t) {
        return OutgoingBatch{collector.Url() + "/batch", "x", {}};
    });
    sender.backoffBase = 2.0;
    sender.backoffCap = 40.0;
    double t = 100.0;  // frozen while a request is out, so the wait is measured from t
    for (int failure = 1; failure <= 8; ++failure) {
        SCOPED_TRACE(failure);
        sender.Update(t, 0);
        ASSERT_TRUE(sender.InFlight());
        ASSERT_TRUE(PumpUntil([&] { return !sender.InFlight(); },
                              [&] {
                                  http.Poll();
                                  sender.Update(t, 0);
                              }));
        const double full = std::min(40.0, 2.0 * std::pow(2.0, failure - 1));
        const double wait = sender.NextAttemptAt() - t;
        EXPECT_GE(wait, full * 0.5);
        EXPECT_LE(wait, full);
        sender.Update(sender.NextAttemptAt() - 0.001, 0);  // not yet
        EXPECT_FALSE(sender.InFlight());
        // Jumps straight to the due time, so the next round sends at once and the test spends no
        // real time waiting.
        t = sender.NextAttemptAt();
    }
    // Eight server errors in a row have not removed the event.
    EXPECT_EQ(q.Count(), 1u);
    // One request per round: the early Update, a millisecond before the due time, sent nothing.
    EXPECT_EQ(collector.RequestCount(), 8u);
}

TEST_F(Collector, EventsWaitForTheSessionInitAndAreKeptWhileTheGameIsSwitchedOff) {
    collector.AnswerInitWith({503});
    Launch();
    NimbrelManager::GameAnalyticsDesign("early", 0);
    auto* ga = Analytics::instance->GameAnalyticsClientOrNull();
    // Both conditions are needed. The collector counts the call before the client has read the
    // 503, so the count alone could be reached while the init is still under way.
    ASSERT_TRUE(Pump([&] {
        return collector.InitCalls() == 1 && ga->Init() == GameAnalyticsClient::InitState::Waiting;
    }));
    // RequestCount covers event batches only; the init call just made is counted by InitCalls.
    EXPECT_EQ(collector.RequestCount(), 0u);  // no event before the init succeeded
    NimbrelManager::Shutdown();

    collector.gameEnabled = false;
    Launch();
    ga = Analytics::instance->GameAnalyticsClientOrNull();
    ASSERT_TRUE(Pump([&] { return ga->Init() == GameAnalyticsClient::InitState::Disabled; }));
    for (int i = 0; i < 20; ++i)
        NimbrelManager::Update(0.016f);
    EXPECT_EQ(collector.RequestCount(), 0u);
    // The two launches each queued a session start and the first one also "early". Shutting down
    // adds no event of its own.
    EXPECT_EQ(Analytics::instance->Queue().Count(), 3u);  // two session starts and the event
    NimbrelManager::Shutdown();

    collector.gameEnabled = true;
    Launch();
    ASSERT_TRUE(Pump([&] { return Analytics::instance->Queue().Count() == 0; }));
    // The three kept events and the session start of this third launch.
    EXPECT_EQ(collector.GameAnalyticsEvents().size(), 4u);
}

// No session answer can end the game: only a plain "enabled": false switches the game off;
// anything else that cannot be read is ignored and the events flow.
TEST_F(Collector, EverySessionAnswerIsReadOrIgnored) {
    using State = GameAnalyticsClient::InitState;
    // Only a boolean false directly under "enabled" disables. A false one level deeper, a zero,
    // null or a string leaves the game on, as do bodies that are not JSON. The binary body gives
    // its length of 3 because it starts with a zero byte, where a plain literal would end.
    const std::vector<std::pair<std::string, State>> cases = {
        {R"({"enabled":"yes"})", State::Enabled},
        {R"({"enabled":0})", State::Enabled},
        {R"({"enabled":null})", State::Enabled},
        {R"({"enabled":{"enabled":false}})", State::Enabled},
        {R"({"server_ts":"soon"})", State::Enabled},
        {R"([false])", State::Enabled},
        {R"("enabled")", State::Enabled},
        {"", State::Enabled},
        {"<html>gateway</html>", State::Enabled},
        {std::string("\0\x01\xff", 3), State::Enabled},
        {"{\"enabled\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         State::Enabled},
        {R"({"enabled":true})", State::Enabled},
        {R"({"enabled":false,"server_ts":1})", State::Disabled},
    };
    for (const auto& [body, state] : cases) {
        // Set before the launch, since the client asks for its session soon after starting.
        collector.initBody = body;
        Launch();
        auto* ga = Analytics::instance->GameAnalyticsClientOrNull();
        ASSERT_NE(ga, nullptr);
        // The text is cut to 40 characters because one of the bodies is 200,000 brackets long.
        EXPECT_TRUE(Pump([&] { return ga->Init() == state; })) << body.substr(0, 40);
        NimbrelManager::Shutdown();
    }
}

TEST_F(Collector, ProgressionAttemptsAreCountedAcrossLaunches) {
    Launch();
    using S = GAProgressionStatus;
    NimbrelManager::GameAnalyticsProgression(S::Start, "level_3", "", "", 0);
    NimbrelManager::GameAnalyticsProgression(S::Fail, "level_3", "", "", 10);
    // Lets the held progressions out before the relaunch, so that the first launch has counted its
    // failed attempt.
    for (int i = 0; i < 25; ++i)
        NimbrelManager::Update(0.1f);
    Launch();
    NimbrelManager::GameAnalyticsProgression(S::Start, "level_3", "", "", 0);
    NimbrelManager::GameAnalyticsProgression(S::Complete, "level_3", "", "", 90);
    NimbrelManager::GameAnalyticsProgression(S::Start, "level_3", "", "", 0);
    NimbrelManager::GameAnalyticsProgression(S::Complete, "level_3", "", "", 95);
    for (int i = 0; i < 25; ++i)
        NimbrelManager::Update(0.1f);
    ASSERT_TRUE(Pump([&] { return Analytics::instance->Queue().Count() == 0; }));
    std::vector<int> attempts;
    for (auto& e : collector.GameAnalyticsEvents())
        if (e.contains("attempt_num")) attempts.push_back(e["attempt_num"]);
    // The Fail is attempt 1. The Complete in the next launch is attempt 2, so the count survives a
    // restart. Completing clears it, and the last Complete is attempt 1 again.
    EXPECT_EQ(attempts, (std::vector<int>{1, 2, 1}));
}

TEST_F(Collector, GoingToTheBackgroundEndsTheSessionAndSendsAtOnce) {
    Launch();
    ASSERT_TRUE(Pump([&] { return collector.GameAnalyticsEvents().size() == 1; }));
    // 95,000 ms in the foreground give the session length of 95 s. The 10 s spent in the
    // background afterwards are not part of it.
    now += 95'000;
    NimbrelManager::OnApplicationPause(true);
    ASSERT_TRUE(Pump([&] { return collector.GameAnalyticsEvents().size() == 2; }));
    now += 10'000;
    NimbrelManager::OnApplicationPause(false);
    ASSERT_TRUE(Pump([&] { return collector.GameAnalyticsEvents().size() == 3; }));
    auto ev = collector.GameAnalyticsEvents();
    EXPECT_EQ(ev[1]["category"], "session_end");
    EXPECT_EQ(ev[1]["length"], 95);
    EXPECT_EQ(ev[1]["session_id"], ev[0]["session_id"]);
    EXPECT_EQ(ev[2]["category"], "user");
    // Even a pause of ten seconds leads to a new session with an id of its own.
    EXPECT_NE(ev[2]["session_id"], ev[0]["session_id"]);
}

TEST_F(Collector, RefusedEventsAreDroppedAfterTheirAttempts) {
    // Exactly as many refusals as maxAttempts allows. A fourth request would be accepted, and the
    // count at the end would show it.
    collector.AnswerWith(std::vector<int>(3, 400));
    Launch();
    NimbrelManager::GameAnalyticsDesign("bad", 0);
    auto* sender = Analytics::instance->GameAnalyticsClientOrNull()->Sender();
    sender->backoffBase = 0.01;
    sender->maxAttempts = 3;
    // Here the queue empties because the events are given up, not because they were delivered.
    ASSERT_TRUE(Pump([&] { return Analytics::instance->Queue().Count() == 0; }));
    EXPECT_EQ(collector.RequestCount(), 3u);
}

TEST_F(Collector, AnUnreachableCollectorKeepsEventsForTheNextLaunch) {
    std::string closedPort;
    {
        // A collector that starts and goes away again yields an address on which nothing listens
        // any more.
        TestCollector gone;
        closedPort = gone.Url();
    }
    // Same steps as Launch, written out because the endpoint has to be replaced before Start.
    NimbrelManager::Shutdown();
    ServicesEnvironment env;
    env.dataFolder = dir.path;
    env.settings = Keys(collector);
    env.settings.gameAnalyticsEndpoint = closedPort;
    env.http = &http;
    Start(std::move(env));
    NimbrelManager::GameAnalyticsDesign("offline", 0);
    auto* ga = Analytics::instance->GameAnalyticsClientOrNull();
    ASSERT_TRUE(Pump([&] { return ga->InitFailures() >= 1; }));
    EXPECT_EQ(Analytics::instance->Queue().Count(), 2u);
    EXPECT_EQ(collector.RequestCount(), 0u);
    Launch();  // back online, a later launch
    ASSERT_TRUE(Pump([&] { return Analytics::instance->Queue().Count() == 0; }));
    auto received = collector.GameAnalyticsEvents();
    ASSERT_EQ(received.size(), 3u);  // two session starts and the event
    // The queue keeps its order over launches: the first session start, "offline", then the second
    // session start.
    EXPECT_EQ(received[1]["event_id"], "offline");
}

// The sender is killed (SIGKILL) after the collector accepted a batch and before the answer
// reached it. After a restart every event has arrived exactly once at the collector's dedup
// table; the one unanswered batch was sent a second time, no acknowledged batch ever was.
TEST(CollectorCrash, KilledSenderDeliversEveryEventExactlyOnce) {
    TempDir dir;
    const std::string db = dir.path + "/analytics.db";
    constexpr int kEvents = 30;
    ServiceSettings s;
    s.gameAnalyticsGameKey = "game-key-1";
    s.gameAnalyticsSecretKey = "test-secret";
    {
        // The events are only queued, as no Update runs here. The block closes the queue before
        // the fork, so that the child opens the file for itself and inherits no open handle.
        EventQueue q;
        ASSERT_TRUE(q.Open(db));
        pellix::engine::Http http;
        GameAnalyticsClient ga(s, q, http, "user-1", 1);
        for (int i = 0; i < kEvents; ++i)
            ga.NewDesignEvent("event:" + std::to_string(i), float(i), 1700000000000 + i);
        ASSERT_EQ(q.Count(), size_t(kEvents));
    }

    // The collector answers on a thread of its own and a fork copies only the calling thread, so
    // it is started after the fork. Its port is unknown until then and reaches the child through
    // this pipe.
    int toChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The sender: sends batches of 10 until it is killed.
        close(toChild[1]);
        int port = 0;
        // Blocks until the parent has written the port. Failures leave through _exit, which skips
        // destructors and exit handlers, so the child cannot remove the folder the parent still
        // uses.
        if (read(toChild[0], &port, sizeof port) != sizeof port) _exit(2);
        s.gameAnalyticsEndpoint = "http://127.0.0.1:" + std::to_string(port);
        EventQueue q;
        if (!q.Open(db)) _exit(3);
        pellix::engine::Http http;
        GameAnalyticsClient ga(s, q, http, "user-1", 1);
        // Thirty events make three batches: the first is acknowledged, the second is cut off, the
        // third is never sent by this process.
        ga.Sender()->batchSize = 10;
        for (double t = 0;; t += 0.01) {
            http.Poll();
            ga.Update(t, 1700000001000);
            usleep(1000);
        }
    }
    close(toChild[0]);

    TestCollector collector;
    std::atomic<bool> secondBatchAccepted{false};
    std::atomic<bool> killed{false};
    // Runs on the collector's thread. The second batch is already recorded at this point, and its
    // answer is held back until the child is dead.
    collector.beforeAnswer = [&](int request) {
        if (request != 2) return;
        secondBatchAccepted = true;
        while (!killed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const int port = collector.Port();
    ASSERT_EQ(write(toChild[1], &port, sizeof port), ssize_t(sizeof port));
    close(toChild[1]);
    // The time limit keeps a child that never sends from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!secondBatchAccepted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The order matters: killed is set only after waitpid has confirmed the death, so the held
    // answer cannot reach a living sender. It is also set before the assertions, whose early
    // return would otherwise leave the collector's thread waiting.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    killed = true;
    ASSERT_TRUE(secondBatchAccepted) << "the sender never sent its second batch";
    ASSERT_TRUE(WIFSIGNALED(status));
    // The hook refers to locals that are destroyed before the collector, so it is removed once its
    // work is done.
    collector.beforeAnswer = nullptr;

    // Stands for a new process on the same file and returns the number of events left. Waiting for
    // InFlight to end as well lets the last answer be handled before the client goes.
    auto restart = [&] {
        EventQueue q;
        EXPECT_TRUE(q.Open(db));
        s.gameAnalyticsEndpoint = collector.Url();
        pellix::engine::Http http;
        GameAnalyticsClient ga(s, q, http, "user-1", 2);
        ga.Sender()->batchSize = 10;
        double t = 0;
        PumpUntil([&] { return q.Count() == 0 && !ga.Sender()->InFlight(); },
                  [&] {
                      http.Poll();
                      ga.Update(t += 0.01, 1700000002000);
                  });
        return q.Count();
    };
    EXPECT_EQ(restart(), 0u);
    const size_t requestsAfterRestart = collector.RequestCount();
    EXPECT_EQ(restart(), 0u);
    EXPECT_EQ(collector.RequestCount(), requestsAfterRestart);  // nothing left to send

    auto events = collector.GameAnalyticsEvents();
    // The collector was sent 40 events, 10 + 10 before the kill and 20 after it, and lists each id
    // once.
    ASSERT_EQ(events.size(), size_t(kEvents));
    std::set<std::string> names;
    for (auto& e : events)
        names.insert(e["event_id"].get<std::string>());
    EXPECT_EQ(names.size(), size_t(kEvents));
    int resent = 0;
    // Each receipt beyond the first is a repeat: ten ids received twice add up to 10.
    for (auto& [id, n] : collector.Receipts()) {
        EXPECT_LE(n, 2) << id;
        resent += n - 1;
    }
    EXPECT_EQ(resent, 10);  // exactly the unanswered batch
}
