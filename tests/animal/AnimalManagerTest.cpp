// The animal manager against a bundle server on 127.0.0.1: the cache, the one-at-a-time download
// with its growing retry delay, and the one loaded model.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "animal/AnimalManager.h"
#include "engine/core/Saturate.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/render/Renderable.h"
#include "services/TempDir.h"

using pellix::animal::AnimalFileName;
using pellix::animal::AnimalManager;
using pellix::engine::anim::PuppetModel;
using pellix::engine::anim::PuppetModelPtr;
namespace fs = std::filesystem;

namespace {

// What the fake bundle check accepts as animal `id`'s bundle.
std::string BundleOf(int32_t id, size_t padding = 64) {
    // The first line names the animal and is what the check reads; the padding sets the size.
    // BundleOf(1, 100) is "bundle:tiger" and a newline, 13 bytes, plus 100 of 'b', so 113 bytes.
    return "bundle:" + AnimalFileName(id) + "\n" + std::string(padding, 'b');
}

PuppetModelPtr Model(std::string animal) {
    auto model = std::make_shared<PuppetModel>();
    model->rig.animal = std::move(animal);
    return model;
}

// One answer of the server; a handler that is not set answers with the animal's bundle.
using Answer = std::function<void(const std::string& name, httplib::Response&)>;

Answer Status(int status) {
    return [status](const std::string&, httplib::Response& res) {
        res.status = status;
        res.set_content("busy", "text/plain");
    };
}

// Runs a real HTTP server on its own thread and a manager whose other dependencies are lambdas
// over the fixture's fields, so a test scripts the answers, steps the manager by hand with Pump or
// Update, and reads the counters and the cache folder afterwards.
class AnimalManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get(R"(/pellix/android/animals/([a-z0-9]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       Answer answer;
                       {
                           // The handler runs on the server's side while the test thread fills
                           // `answers` and reads `requested`, so both are touched under the mutex.
                           // The lock ends before the answer itself runs.
                           std::lock_guard lock(mutex);
                           requested.push_back(req.matches[1]);
                           // Scripted answers are used up in order, one per request. An empty one
                           // in the list still takes its turn and lets that request fall through
                           // to the animal's bundle, as does a list that has run out.
                           if (!answers.empty()) {
                               answer = std::move(answers.front());
                               answers.erase(answers.begin());
                           }
                       }
                       if (answer) return answer(req.matches[1], res);
                       // Starts at 1 because id 0 is the Elephant, which comes from loadDefault
                       // and is not downloaded.
                       for (int32_t id = 1; id < pellix::animal::kAnimalCount; ++id) {
                           if (AnimalFileName(id) == req.matches[1]) {
                               res.set_content(BundleOf(id), "application/octet-stream");
                           }
                       }
                   });
        server.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // The manager goes first because it holds a pointer to `http` and lambdas that capture the
        // fixture. The thread must be joined before the fixture's members are destroyed, since
        // destroying a joinable std::thread ends the program.
        AnimalManager::DestroyInstance();
        stopping = true;
        server.stop();
        thread.join();
    }

    // Creates the manager instance over the temporary folder and the local server. The lambda for
    // the level reads the field at each call, so a test may set `level` before or after this. A
    // test that makes a second manager destroys the first one beforehand.
    AnimalManager& Make(int32_t levelsPerAnimal = 10) {
        AnimalManager::Deps deps;
        deps.cacheFolder = dir.path;
        deps.assetBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
        deps.levelsToUnlockNewAnimal = levelsPerAnimal;
        deps.http = &http;
        deps.level = [this] { return level; };
        deps.setChosenAnimal = [this](int32_t id) { chosen = id; };
        deps.loadDefault = [this] {
            ++defaultLoads;
            return Model("Elephant");
        };
        deps.verifyBundle = [](int32_t id, const std::string& bytes, std::string* why) {
            const std::string head = "bundle:" + AnimalFileName(id) + "\n";
            // Just the start is compared, so a bundle can pass here and still hold "broken", which
            // makes loadBundle return null. That is how a file gets verified and then fails to
            // load.
            if (bytes.rfind(head, 0) == 0) return true;
            *why = "not the " + AnimalFileName(id) + " bundle";
            return false;
        };
        deps.loadBundle = [this](int32_t id, const std::string& bytes) -> PuppetModelPtr {
            ++bundleLoads;
            if (bytes.find("broken") != std::string::npos) return nullptr;
            return Model(std::string(pellix::animal::AnimalName(id)));
        };
        return *AnimalManager::Create(std::move(deps));
    }

    void Answers(std::vector<Answer> list) {
        std::lock_guard lock(mutex);
        answers = std::move(list);
    }
    size_t Requests() {
        std::lock_guard lock(mutex);
        return requested.size();
    }
    void WriteCache(const std::string& name, const std::string& bytes) {
        std::ofstream(fs::path(dir.path) / name, std::ios::binary) << bytes;
    }
    // Lists whatever lies in the folder, so a partial or temporary file left by a failed download
    // would show up in the comparisons too.
    std::set<std::string> CacheFiles() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path))
            names.insert(e.path().filename());
        return names;
    }
    // Steps the frame loop with no game time passing until `done` or 10 s of real time.
    bool Pump(AnimalManager& m, const std::function<bool()>& done) {
        return services_test::PumpUntil(done, [&] {
            http.Poll();
            m.Update(0);
        });
    }
    // Runs the try in flight to its failure (the `attemptAfter`-th in a row), then checks the
    // wait: nothing is asked for before `expected` seconds of game time have passed, and the same
    // animal is asked for right after.
    void FailsAndWaits(AnimalManager& m, int32_t attemptAfter, float expected,
                       const std::string& animal) {
        SCOPED_TRACE("wait " + std::to_string(expected));
        ASSERT_TRUE(Pump(m, [&] { return m.attempt == attemptAfter; }));
        EXPECT_FLOAT_EQ(m.RetryDelay(), expected);
        EXPECT_FLOAT_EQ(m.WaitLeft(), expected);
        const size_t asked = Requests();
        // Stops 0.1 s short of the end: for a wait of 2 s, seven steps of 0.25 and one of 0.15
        // make 1.9 s. The smaller last step keeps the loop from running past the wait.
        for (float t = 0; t < expected - 0.1f; t += 0.25f)
            m.Update(std::min(0.25f, expected - 0.1f - t));
        // The predicate is never true, so this runs for its full 0.05 s of real time and gives a
        // request sent too early the chance to reach the server and be counted.
        services_test::PumpUntil([] { return false; },
                                 [&] {
                                     http.Poll();
                                     m.Update(0);
                                 },
                                 0.05);
        EXPECT_EQ(Requests(), asked) << "asked again before the wait was over";
        m.Update(0.2f);
        ASSERT_TRUE(Pump(m, [&] { return Requests() == asked + 1; }));
        std::lock_guard lock(mutex);
        EXPECT_EQ(requested.back(), animal);
    }

    services_test::TempDir dir;
    pellix::engine::Http http;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<Answer> answers;
    std::vector<std::string> requested;
    int32_t level = 0;
    int32_t chosen = -1;
    int defaultLoads = 0, bundleLoads = 0;
};

TEST_F(AnimalManagerTest, RetryDelayDoublesAndASuccessResetsIt) {
    level = 10;  // Tiger unlocked, Crocodile next
    // Three failures for the Tiger, then its real bundle through the empty entry, then one failure
    // for the Crocodile. The list is empty after that, so the Crocodile's second request succeeds.
    Answers({Status(500), Status(503), Status(404), {}, Status(500)});
    AnimalManager& m = Make();
    m.CheckQueue();
    EXPECT_TRUE(m.IsQueued(1));
    EXPECT_TRUE(m.IsQueued(2));
    FailsAndWaits(m, 1, 2, "tiger");
    FailsAndWaits(m, 2, 4, "tiger");
    FailsAndWaits(m, 3, 8, "tiger");
    ASSERT_TRUE(Pump(m, [&] { return m.IsAvailable(1); }));
    EXPECT_EQ(m.attempt, 0);
    EXPECT_FALSE(m.IsQueued(1));
    EXPECT_FLOAT_EQ(m.Progress(1), 1);
    // The next bundle starts at once; its failure waits 2 s again.
    FailsAndWaits(m, 1, 2, "crocodile");
    ASSERT_TRUE(Pump(m, [&] { return !m.downloadingQueue; }));
    EXPECT_TRUE(m.IsAvailable(2));
    EXPECT_EQ(CacheFiles(), (std::set<std::string>{"crocodile", "tiger"}));
    EXPECT_EQ(*pellix::engine::Files::ReadText(m.CachePath(1)), BundleOf(1));
}

TEST_F(AnimalManagerTest, RetryDelayStopsAtFiveMinutes) {
    // The delay is 2 to the power of the attempt until the cap: 8 gives 256, and 9 would give 512
    // but yields 300. Attempt 0 means no wait, and the largest int32 checks that the doubling does
    // not overflow.
    const std::pair<int32_t, float> cases[] = {
        {0, 0}, {1, 2}, {2, 4}, {8, 256}, {9, 300}, {12, 300}, {pellix::engine::kInt32Max, 300}};
    AnimalManager& m = Make();
    for (auto [attempt, delay] : cases) {
        m.attempt = attempt;
        EXPECT_FLOAT_EQ(m.RetryDelay(), delay) << "attempt " << attempt;
    }
    // Against the server: the twelfth failure in a row waits 300 s, not 4096.
    m.attempt = 11;
    Answers({Status(500)});
    m.AddToQueue(1, m.CachePath(1));
    FailsAndWaits(m, 12, 300, "tiger");
}

TEST_F(AnimalManagerTest, BadAnswersLeaveNothingInTheCache) {
    struct Case {
        const char* what;
        Answer answer;
    };
    const Case cases[] = {
        {"truncated",
         [](const std::string&, httplib::Response& res) {
             // Announces 4096 bytes but sends 113. Those begin with the right header line, so the
             // content check alone would accept them; the short length has to be what fails the
             // try.
             res.set_content_provider(size_t(4096), "application/octet-stream",
                                      [](size_t, size_t, httplib::DataSink& out) {
                                          const std::string part = BundleOf(1, 100);
                                          out.write(part.data(), part.size());
                                          return false;  // hangs up before the announced length
                                      });
         }},
        {"oversized",
         [](const std::string&, httplib::Response& res) {
             // The padding alone equals the limit, so the header line's 13 bytes push the body
             // over it.
             res.set_content(BundleOf(1, AnimalManager::kMaxBundleBytes),
                             "application/octet-stream");
         }},
        {"garbage",
         [](const std::string&, httplib::Response& res) {
             res.set_content(std::string("PK\3\4 not really a bundle"), "application/octet-stream");
         }},
        {"another animal's bundle",
         [](const std::string&, httplib::Response& res) {
             res.set_content(BundleOf(2), "application/octet-stream");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case starts with no failed attempts and an empty queue, so the
        // checks below can expect the first wait of 2 s.
        AnimalManager::DestroyInstance();
        Answers({c.answer});
        AnimalManager& m = Make();
        m.AddToQueue(1, m.CachePath(1));
        ASSERT_TRUE(Pump(m, [&] { return m.attempt == 1; }));
        EXPECT_FLOAT_EQ(m.WaitLeft(), 2);
        EXPECT_TRUE(m.IsQueued(1));
        EXPECT_FALSE(m.IsAvailable(1));
        EXPECT_TRUE(CacheFiles().empty()) << *CacheFiles().begin();
        // The retry gets the real bundle.
        m.Update(2);
        ASSERT_TRUE(Pump(m, [&] { return m.IsAvailable(1); }));
        EXPECT_EQ(CacheFiles(), std::set<std::string>{"tiger"});
        fs::remove(m.CachePath(1));
    }
}

TEST_F(AnimalManagerTest, AVerifiedBundleThatCannotBeWrittenIsAFailedTry) {
    WriteCache("blocked", "a file where the cache folder should be");
    AnimalManager& m = Make();
    // Since `blocked` is a file, no folder of that name can exist and the write below it must
    // fail, although the server's answer passes the check.
    const std::string blocked = (fs::path(dir.path) / "blocked" / "tiger").string();
    m.AddToQueue(1, blocked);
    ASSERT_TRUE(Pump(m, [&] { return m.attempt == 1; }));
    EXPECT_FLOAT_EQ(m.WaitLeft(), 2);
    EXPECT_TRUE(m.IsQueued(1));
    EXPECT_FALSE(m.IsAvailable(1));
    EXPECT_EQ(CacheFiles(), std::set<std::string>{"blocked"});
}

TEST_F(AnimalManagerTest, CheckQueueCoversTheUnlockedAnimalsAndTheNextOnly) {
    struct Case {
        int32_t level;
        std::map<std::string, std::string> files;  // the cache before
        std::set<int32_t> available, queued;
        std::set<std::string> filesAfter;
    };
    // The Tiger is missing from the set because the level 180 case has it cached; the other
    // sixteen downloadable animals are queued.
    std::set<int32_t> all;
    for (int32_t id = 2; id <= 17; ++id)
        all.insert(id);
    const Case cases[] = {
        // Level 25: Tiger and Crocodile unlocked, Giraffe next. A broken Tiger is fetched
        // again; the Hippo's file is beyond and not looked at.
        {25,
         {{"tiger", "junk"}, {"crocodile", BundleOf(2)}, {"hippo", BundleOf(4)}},
         {2},
         {1, 3},
         {"crocodile", "hippo"}},
        // Level 180 would reach ids 18 and 19: there are none, whatever files lie around.
        {180,
         {{"tiger", BundleOf(1)}, {"18", "x"}, {"19", "x"}, {"unicorn", "bundle:unicorn\n"}},
         {1},
         all,
         {"18", "19", "tiger", "unicorn"}},
        {0, {}, {}, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        AnimalManager::DestroyInstance();
        for (const auto& e : fs::directory_iterator(dir.path))
            fs::remove(e.path());
        for (const auto& [name, bytes] : c.files)
            WriteCache(name, bytes);
        level = c.level;
        // With 10 levels per animal, level 25 unlocks 25 / 10 = 2 animals, ids 1 and 2, and adds
        // id 3 as the next. Level 0 unlocks none, which leaves id 1 as the next one.
        AnimalManager& m = Make();
        m.CheckQueue();
        EXPECT_EQ(std::set<int32_t>(m.Available.begin(), m.Available.end()), c.available);
        std::set<int32_t> queued;
        for (const auto& [id, element] : m.Queue)
            queued.insert(id);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(CacheFiles(), c.filesAfter);
        EXPECT_EQ(m.Queue.begin()->second.path, m.CachePath(m.Queue.begin()->first));
        m.CheckQueue();  // again: nothing changes
        EXPECT_EQ(m.Available.size(), c.available.size());
        EXPECT_EQ(m.Queue.size(), c.queued.size());
    }
}

TEST_F(AnimalManagerTest, ACachedBundleIsLoadedOnceAndABrokenOneFallsBackToTheElephant) {
    level = 20;
    WriteCache("tiger", BundleOf(1));
    WriteCache("crocodile", BundleOf(2) + "broken");  // passes the check, does not load
    AnimalManager& m = Make();
    m.CheckQueue();
    ASSERT_TRUE(m.IsAvailable(1));
    ASSERT_TRUE(m.IsAvailable(2));

    PuppetModelPtr tiger = m.GetAnimal(1);
    ASSERT_TRUE(tiger);
    EXPECT_EQ(tiger->rig.animal, "Tiger");
    // The same pointer and a single bundle load show that the model in use is handed out again
    // rather than rebuilt.
    EXPECT_EQ(m.GetAnimal(1), tiger);
    EXPECT_EQ(bundleLoads, 1);
    EXPECT_EQ(m.animalStr, "Tiger");
    EXPECT_EQ(m.loadedId, 1);
    m.SetAmbientLight();
    EXPECT_FLOAT_EQ(pellix::engine::RenderSettings::ambientLight.r, 1.6f);

    chosen = 2;
    // The Crocodile's file verifies but gives no model. The manager then switches to the Elephant,
    // resets the chosen animal to 0, and moves id 2 from the available ones back to the queue.
    PuppetModelPtr fallback = m.GetAnimal(2);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->rig.animal, "Elephant");
    EXPECT_EQ(m.GetLoadedAnimal(), fallback);
    EXPECT_EQ(m.loadedId, 0);
    EXPECT_EQ(m.animalStr, "Elephant");
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(m.IsAvailable(2));
    EXPECT_TRUE(m.IsQueued(2));
    // A count of 1 is the test's own pointer, so the manager has let go of the previous model.
    EXPECT_EQ(tiger.use_count(), 1) << "the Tiger is still held";
    m.SetAmbientLight();
    EXPECT_FLOAT_EQ(pellix::engine::RenderSettings::ambientLight.r, 1.6f);

    // The Elephant again, by id 0 or an animal not cached: no second load.
    EXPECT_EQ(m.GetAnimal(0), fallback);
    EXPECT_EQ(m.GetAnimal(5), fallback);
    EXPECT_EQ(defaultLoads, 1);
    // The fresh download replaces the broken file.
    ASSERT_TRUE(Pump(m, [&] { return m.IsAvailable(2); }));
    EXPECT_EQ(m.GetAnimal(2)->rig.animal, "Crocodile");
    m.SetAmbientLight();
    EXPECT_FLOAT_EQ(pellix::engine::RenderSettings::ambientLight.r, 1.32f);
    // The ambient light is static state, so it is put back to white for the tests that follow.
    pellix::engine::RenderSettings::ambientLight = pellix::engine::Color::white();
}

TEST_F(AnimalManagerTest, ProgressClimbsToOne) {
    constexpr size_t kSize = 4 << 20;
    Answers({[](const std::string&, httplib::Response& res) {
        res.set_content_provider(kSize, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& out) {
                                     // The first chunk carries the header line and is then filled
                                     // up with 'b' to its size, so the whole body is exactly kSize
                                     // bytes. At 64 KiB a chunk, 4 MiB takes 64 chunks with a
                                     // pause of 1 ms each, which gives the pump time to see values
                                     // between 0 and 1.
                                     std::string chunk = offset == 0 ? BundleOf(1, 0) : "";
                                     chunk.resize(std::min<size_t>(length, 64 * 1024), 'b');
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     return out.write(chunk.data(), chunk.size());
                                 });
    }});
    AnimalManager& m = Make();
    m.AddToQueue(1, m.CachePath(1));
    float last = 0;
    bool between = false, backwards = false;
    ASSERT_TRUE(Pump(m, [&] {
        const float p = m.Progress(1);
        backwards |= p < last;
        between |= p > 0 && p < 1;
        last = p;
        return m.IsAvailable(1);
    }));
    EXPECT_TRUE(between);
    EXPECT_FALSE(backwards);
    EXPECT_FLOAT_EQ(m.Progress(1), 1);
    EXPECT_EQ(fs::file_size(m.CachePath(1)), kSize);
}

}  // namespace
