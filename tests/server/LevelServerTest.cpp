// pellix-server as a peer: started on 127.0.0.1 by the test, spoken to over http.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "data/LevelData.h"
#include "editor/OutsideJson.h"
#include "server/LevelRoutes.h"
#include "server/ServerProcess.h"

namespace {

using namespace pellix;
using namespace pellix::test;
using server::LevelStore;

// Each test starts a real pellix-server process over a fresh temporary tree, sends it uploads and
// reads over http, and checks both the answers and the files on disk. SetUp lays out the paths and
// the password hash before it starts the server, because the server is given both. Tests of
// refused uploads take a Snapshot of the tree first and compare it afterwards, so even a stray
// temporary file would show. The tree outlives the process, which lets a test restart the server
// over what an earlier run left behind.
constexpr const char* kPassword = "k7#q";
constexpr const char* kUpload = "/games/pellix/save_level.php";

// Binary mode keeps the bytes exact for the comparisons. A file that can't be opened reads as an
// empty string and does not fail here.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of the tree with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Keys are paths relative to the root and folders are left out, so an empty folder makes no
    // difference between two snapshots. The root must exist, or the iterator throws.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    return out;
}

class LevelServer : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder("server");
        root = folder / "tree";
        levels = root / "games/pellix/levels";
        hash = WriteHashFile(folder, kPassword);
        StartServer();
    }
    // The process has to be gone before its folder is removed, or it could still be writing there.
    void TearDown() override {
        server.reset();
        fs::remove_all(folder);
    }
    void StartServer() {
        // Without this reset the old process would still be running while Start brings up the new
        // one on the same tree, since the assignment lets go of the old one last.
        server.reset();
        server = ServerProcess::Start(root, hash);
        ASSERT_NE(server, nullptr);
    }
    // The password travels as a header, id and data as url-encoded form fields. The result is
    // false when no response came back, so callers test it before they read the status.
    httplib::Result Upload(const std::string& id, const std::string& data,
                           const std::string& password = kPassword) {
        return server->Client()->Post(kUpload, {{"password", password}},
                                      httplib::Params{{"id", id}, {"data", data}});
    }
    // The list as the server answers it: level number -> entry.
    std::map<int, nlohmann::json> List() {
        // A failed request gives an empty map, which the size checks of the callers then report.
        auto r = server->Client()->Get("/games/pellix/levels/_levels.json");
        std::map<int, nlohmann::json> out;
        if (!r || r->status != 200) return out;
        for (const auto& e : nlohmann::json::parse(r->body))
            out[std::stoi(e["id"].get<std::string>())] = e;
        return out;
    }
    std::set<int> LevelFiles() {
        std::set<int> out;
        for (const auto& e : fs::directory_iterator(levels)) {
            // Temporary files start with a dot and may turn up while uploads run, so they are
            // skipped. For the rest stoi stops at the first character that is not a digit:
            // "00011.json" gives 11.
            const std::string n = e.path().filename().string();
            if (n != "_levels.json" && n[0] != '.') out.insert(std::stoi(n));
        }
        return out;
    }

    fs::path folder, root, levels, hash;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(LevelServer, LevelsAreStoredAndServedUnderTheirFiveDigitNames) {
    // A short id is padded to five digits for the file, while the answer is the bare number:
    // "00042" is stored as 00042.json and answered with 42.
    const struct {
        std::string id;
        std::string file;
        std::string answer;
    } cases[] = {
        {"7", "00007.json", "7"}, {"12345", "12345.json", "12345"}, {"00042", "00042.json", "42"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = Upload(c.id, SmallLevelJson());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, c.answer);
        ASSERT_TRUE(fs::exists(levels / c.file));
        auto got = server->Client()->Get("/games/pellix/levels/" + c.file);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        auto level = LevelData::FromJson(got->body);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->path1.size(), 4u);
        EXPECT_TRUE(level->BuildProblems(false).empty());
    }
    // The three uploads of the loop went into the same tree, so the list holds all of them.
    auto list = List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[7]["id"], "00007.json");
    EXPECT_FALSE(list[7]["created"].get<std::string>().empty());
    EXPECT_FALSE(list[7]["updated"].get<std::string>().empty());
    // Saving again keeps the creation time and the number.
    const std::string created = list[12345]["created"];
    auto again = Upload("12345", SmallLevelJson(0.5f));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, "12345");
    EXPECT_EQ(List()[12345]["created"], created);
    // The argument of SmallLevelJson shifts the first point, which starts at x = -2: with 0.5 it
    // lands on -1.5, which proves that the second save replaced the record.
    EXPECT_NEAR(LevelData::FromJson(ReadFile(levels / "12345.json"))->path1[0].x, -1.5f, 1e-5f);
}

TEST_F(LevelServer, AnEmptyIdGetsTheNextNumber) {
    auto first = Upload("", SmallLevelJson());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "1");
    // The gap from 2 to 9 is left on purpose: the next number is one above the highest in use, 11,
    // and not the lowest free one.
    ASSERT_EQ(Upload("10", SmallLevelJson())->status, 200);
    auto next = Upload("", SmallLevelJson());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, "11");
    EXPECT_TRUE(fs::exists(levels / "00011.json"));
}

TEST_F(LevelServer, AWrongPasswordIsRefusedAndWritesNothing) {
    ASSERT_EQ(Upload("3", SmallLevelJson())->status, 200);
    const auto before = Snapshot(root);
    // Wrong case, nothing, one character short, and the right password twice over. These four
    // failures count towards the lockout below, so adding or removing one here shifts the point at
    // which 429 appears.
    for (const std::string pw : {"k7#Q", "", "k7#", "k7#qk7#q"}) {
        SCOPED_TRACE(pw);
        auto r = Upload("3", SmallLevelJson(1.0f), pw);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403);
    }
    EXPECT_EQ(Snapshot(root), before);
    // The fifth failure in a minute locks this client out, even with the right password.
    EXPECT_EQ(Upload("", SmallLevelJson(), "nope")->status, 403);
    EXPECT_EQ(Upload("", SmallLevelJson())->status, 429);
    EXPECT_EQ(Snapshot(root), before);
}

TEST_F(LevelServer, IdsThatAreNotPlainLevelNumbersAreRefused) {
    const auto before = Snapshot(root);
    // The last id is built with an explicit length, since the literal alone would end at its zero
    // byte and arrive as a valid "1". All sixteen carry the right password and are answered 400
    // throughout, so refused ids do not add to the lockout.
    for (const std::string& id : std::vector<std::string>{
             "../x", "1/2", "999999", "-1", "0", "00000", " 1", "1 ", "1.json", "0x10", "+5", "1e3",
             "..", "/etc/passwd", "%2e%2e", std::string("1\0", 2)}) {
        SCOPED_TRACE(id);
        auto r = Upload(id, SmallLevelJson());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
    }
    EXPECT_EQ(Snapshot(root), before);
    // One "id" only: a second one in the query string does not slip past the check.
    auto twice =
        server->Client()->Post(std::string(kUpload) + "?id=../x", {{"password", kPassword}},
                               httplib::Params{{"id", "4"}, {"data", SmallLevelJson()}});
    // The form's own id, 4, would be accepted alone; the second one makes the whole request
    // invalid.
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->status, 400);
    EXPECT_EQ(Snapshot(root), before);
}

TEST_F(LevelServer, DataThatIsNotALevelRecordIsRefusedWithTheReason) {
    // 200 brackets opened and closed again are well-formed JSON, so this case is refused for its
    // nesting depth and not for its syntax.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    LevelData fivePoints = *LevelData::FromJson(SmallLevelJson());
    // The small level has four points on its path; repeating the last one makes five.
    fivePoints.path1.push_back(fivePoints.path1.back());
    LevelData threeTracks = *LevelData::FromJson(SmallLevelJson());
    threeTracks.pathCount = 3;
    std::string huge = SmallLevelJson();
    // The padding goes in right after the opening brace, so the record stays valid JSON and only
    // its size is wrong: the padding alone fills the limit and the rest exceeds it.
    huge.insert(1, "\"pad\":\"" + std::string(server::kMaxLevelBytes, 'x') + "\",");
    const struct {
        std::string data;
        std::string reason;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {"{\"path1\":" + deep + "}", "not a JSON object"},
        {"{\"path1\":\"x\",\"pathCount\":1,\"shooterCount\":1}", "path1"},
        {fivePoints.ToJson(), "5 points"},
        {threeTracks.ToJson(), "pathCount is 3"},
        {"{}", "pathCount"},
        {huge, "larger than 1 MiB"},
    };
    const auto before = Snapshot(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        auto r = Upload("5", c.data);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        EXPECT_NE(r->body.find(c.reason), std::string::npos) << r->body;
    }
    // A body far over the limit is cut off before it is read.
    auto r = Upload("5", std::string(3u << 20, 'x'));
    // The body is 3 MiB, and the client must still get a proper response: a connection that was
    // merely dropped would leave r false.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(Snapshot(root), before);
}

TEST_F(LevelServer, MultipartFormsAreReadLikeUrlEncodedOnes) {
    // Each item is name, content, file name and content type; the last two stay empty for a plain
    // form field.
    httplib::MultipartFormDataItems items = {{"id", "8", "", ""},
                                             {"data", SmallLevelJson(), "", ""}};
    auto r = server->Client()->Post(kUpload, {{"password", kPassword}}, items);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "8");
}

TEST_F(LevelServer, HundredParallelUploadsGetHundredNumbers) {
    // One slot for each thread, sized beforehand, so the threads write without a lock.
    std::vector<std::string> answers(100);
    std::vector<std::thread> threads;
    for (int i = 0; i < 100; ++i)
        threads.emplace_back([&, i] {
            // The shift marks each record with its upload: i = 37 puts the first point at -2 +
            // 0.37 = -1.63, which is looked up again at the end.
            auto r = Upload("", SmallLevelJson(0.01f * float(i)));
            if (r && r->status == 200)
                answers[static_cast<size_t>(i)] = r->body;
            else
                ADD_FAILURE() << (r ? std::to_string(r->status) : httplib::to_string(r.error()));
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> distinct(answers.begin(), answers.end());
    EXPECT_EQ(distinct.size(), 100u);
    // A failed upload leaves its slot empty, and a single empty string would otherwise count as
    // one of the distinct answers.
    EXPECT_EQ(distinct.count(""), 0u);
    auto list = List();
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(LevelFiles().size(), 100u);
    // Each upload's own record sits under the number it was given.
    for (int i = 0; i < 100; ++i) {
        const int n = std::stoi(answers[static_cast<size_t>(i)]);
        auto level = LevelData::FromJson(ReadFile(levels / (LevelStore::FileName(n))));
        ASSERT_TRUE(level);
        EXPECT_NEAR(level->path1[0].x, -2.0f + 0.01f * float(i), 1e-4f);
    }
}

TEST_F(LevelServer, AKillDuringUploadsLeavesAReadableTree) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // Every third upload rewrites the thread's own level, 1 to 8, and the others ask for a
            // new number, so the kill can hit both replacing and creating. Results are ignored
            // because requests fail once the server is gone.
            for (int k = 0; !stop && k < 200; ++k)
                Upload(k % 3 == 0 ? std::to_string(i + 1) : "", SmallLevelJson(0.1f * float(k)));
        });
    // Kill it in full flow: once a few uploads have landed.
    for (int wait = 0; wait < 300 && LevelFiles().size() < 10; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server->KillHard();
    // Set only after the kill, so that the threads are still sending when it strikes.
    stop = true;
    // The threads reach the server through the fixture's pointer, so they must end before
    // StartServer replaces it.
    for (auto& t : threads)
        t.join();

    // Straight after the kill: every file present is a whole record, the list is whole, and it
    // lags the files by at most the one upload that was between its two renames.
    const auto files = LevelFiles();
    EXPECT_GT(files.size(), 0u);
    for (int n : files) {
        auto level = LevelData::FromJson(ReadFile(levels / LevelStore::FileName(n)));
        ASSERT_TRUE(level) << n;
        EXPECT_TRUE(level->BuildProblems(false).empty());
    }
    const auto listed = PellixEditor::ParseOutsideJson(ReadFile(levels / "_levels.json"));
    ASSERT_TRUE(listed.is_array());
    std::set<int> inList;
    for (const auto& e : listed)
        inList.insert(std::stoi(e["id"].get<std::string>()));
    for (int n : inList)
        EXPECT_TRUE(files.count(n)) << n;
    // The loop above showed that each listed number has its file, so the difference is the count
    // of files not yet listed.
    EXPECT_LE(files.size() - inList.size(), 1u);

    // A restart mends the list: exactly the files present, and no temporary files stay.
    StartServer();
    std::set<int> afterRestart;
    for (const auto& [n, e] : List())
        afterRestart.insert(n);
    EXPECT_EQ(afterRestart, files);
    // A kill between writing and renaming can leave a dot file behind; starting the server has to
    // clear it.
    for (const auto& e : fs::directory_iterator(levels))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(LevelServer, UploadsAreOffWithoutAPasswordHash) {
    server.reset();
    // No hash file is passed, and the empty password sent below must not count as a match for
    // that.
    server = ServerProcess::Start(root, {});
    ASSERT_NE(server, nullptr);
    auto r = Upload("1", SmallLevelJson(), "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_FALSE(fs::exists(levels / "00001.json"));
}

TEST_F(LevelServer, OnlyTheStoresOwnNamesCanBeRead) {
    ASSERT_EQ(Upload("2", SmallLevelJson())->status, 200);
    // The file is really there, so a 404 for it means refusal and not absence. Level 2 exists too,
    // but answers only to 00002.json and not to a shorter or longer spelling.
    std::ofstream(levels / ".tmp-00003.json.abc") << "{}";
    for (const std::string path :
         {"/games/pellix/levels/.tmp-00003.json.abc", "/games/pellix/levels/../../../upload.hash",
          "/games/pellix/levels/2.json", "/games/pellix/levels/000002.json", "/upload.hash"}) {
        SCOPED_TRACE(path);
        auto r = server->Client()->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
    }
}

}  // namespace
