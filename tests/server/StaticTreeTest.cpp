// The static tree: pellix-server --static and the shipped nginx assets.conf over one tree must
// answer alike, and neither may hand out anything outside the served files.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "server/NginxSite.h"
#include "server/ServerProcess.h"
#include "server/StaticTree.h"

namespace {

using namespace pellix;
using namespace pellix::test;

// The leading slash makes this a request path. SetUp skips it when writing the file, because
// joining an absolute path onto `tree` with operator/ would drop `tree`.
constexpr const char* kBundle = "/pellix/android/animals/tiger";
// The range cases count on this size: the last byte is 99999, so "bytes=100000-" starts one past
// the end and gets 416.
constexpr size_t kBundleBytes = 100000;

// A header that is malformed, reversed, in another unit or asks for several ranges gives Whole, as
// if it had not been sent. Unsatisfiable is for a well-formed range that selects no byte, such as
// any range of an empty file.
TEST(StaticTreeRules, RangesAgainstTheFileSize) {
    using server::RangeVerdict;
    struct Case {
        const char* header;
        uint64_t size;
        RangeVerdict verdict;
        // Both ends are inclusive, so the last 10 bytes of 100 are 90 to 99. They are compared for
        // the verdict One only.
        uint64_t first, last;
    } cases[] = {
        {"bytes=0-9", 100, RangeVerdict::One, 0, 9},
        {"bytes=90-", 100, RangeVerdict::One, 90, 99},
        {"bytes=-10", 100, RangeVerdict::One, 90, 99},
        {"bytes=-500", 100, RangeVerdict::One, 0, 99},      // suffix longer than the file
        {"bytes=50-5000", 100, RangeVerdict::One, 50, 99},  // clamped to the end
        {"BYTES = 1-1", 100, RangeVerdict::One, 1, 1},
        {"bytes=100-", 100, RangeVerdict::Unsatisfiable, 0, 0},
        {"bytes=-0", 100, RangeVerdict::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, RangeVerdict::Unsatisfiable, 0, 0},
        {"bytes=9-3", 100, RangeVerdict::Whole, 0, 0},
        {"bytes=0-1,5-6", 100, RangeVerdict::Whole, 0, 0},
        {"items=0-9", 100, RangeVerdict::Whole, 0, 0},
        {"bytes=99999999999999999999-", 100, RangeVerdict::Whole, 0, 0},
        {"bytes=a-b", 100, RangeVerdict::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        server::ByteRange r;
        // A wrong verdict ends the whole test here, so the bounds below are read only after
        // ParseRange has reported a single range.
        ASSERT_EQ(server::ParseRange(c.header, c.size, &r), c.verdict);
        if (c.verdict != RangeVerdict::One) continue;
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
}

// Three pure functions are checked without a server: splitting a request path into segments,
// matching a tag against a header's list, and choosing a type from a file name. Repeated slashes
// collapse, a trailing slash names no file, and a segment starting with a dot is NotFound, while
// "." and ".." themselves are Bad.
TEST(StaticTreeRules, PathsAndTagsAndTypes) {
    using server::PathVerdict;
    struct PathCase {
        const char* path;
        PathVerdict verdict;
        const char* joined;
    } paths[] = {
        {"/pellix/android/animals/tiger", PathVerdict::Ok, "pellix/android/animals/tiger"},
        {"//web///index.html", PathVerdict::Ok, "web/index.html"},
        {"/web/", PathVerdict::NotFound, ""},
        {"/", PathVerdict::NotFound, ""},
        {"/.git/config", PathVerdict::NotFound, ""},
        {"/web/.env", PathVerdict::NotFound, ""},
        {"/a/../b", PathVerdict::Bad, ""},
        {"/..", PathVerdict::Bad, ""},
        {"/./a", PathVerdict::Bad, ""},
        {"relative/a", PathVerdict::Bad, ""},
        {"/a\nb", PathVerdict::Bad, ""},
    };
    for (const auto& c : paths) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> segments;
        ASSERT_EQ(server::SplitServedPath(c.path, &segments), c.verdict);
        std::string joined;
        for (const auto& s : segments)
            joined += (joined.empty() ? "" : "/") + s;
        // What a refused path leaves in `segments` is not checked, so callers should not rely on
        // it.
        if (c.verdict == PathVerdict::Ok) {
            EXPECT_EQ(joined, c.joined);
        }
    }
    std::vector<std::string> segments;
    // The explicit length 4 keeps the NUL and the "b" after it in the view; built from the plain
    // literal, it would end at "/a" and look like a good path.
    EXPECT_EQ(server::SplitServedPath(std::string_view("/a\0b", 4), &segments), PathVerdict::Bad);

    // The quotes are part of the tag, which is why the bare 0123abcd in the last case does not
    // match. A W/ prefix is ignored in the comparison, and one matching entry in a list is enough.
    const std::string tag = "\"0123abcd\"";
    for (const auto& [header, match] :
         std::vector<std::pair<std::string, bool>>{{tag, true},
                                                   {"W/" + tag, true},
                                                   {"\"x\", " + tag, true},
                                                   {"*", true},
                                                   {"\"0123abc\"", false},
                                                   {"", false},
                                                   {"0123abcd", false}}) {
        SCOPED_TRACE(header);
        EXPECT_EQ(server::EtagMatches(header, tag), match);
    }

    // The extension is matched without regard to case, and only the last segment counts: the dot
    // in "web/v1.2/game" belongs to a folder, so that file gets the default type.
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"pellix/android/animals/tiger", "application/octet-stream"},
             {"web/Game.WASM", "application/wasm"},
             {"web/index.html", "text/html"},
             {"web/v1.2/game", "application/octet-stream"},
             {"web/game.unknown", "application/octet-stream"}}) {
        EXPECT_EQ(server::ContentTypeFor(name), type) << name;
    }
}

// One tree, served by both; a file outside it that nothing may reach.
class StaticTreeServers : public ::testing::Test {
protected:
    // The tree is complete, with its permissions set, before either server starts. A fatal failure
    // in here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_STRNE(PELLIX_NGINX_BIN, "") << "nginx is listed in scripts/deps.txt";
        folder = MakeTempFolder("assets");
        tree = folder / "tree";
        fs::create_directories(tree / "pellix/android/animals");
        fs::create_directories(tree / "web");
        fs::create_directories(tree / ".cache");
        // A fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 rng(7);
        bundle.resize(kBundleBytes);
        for (auto& c : bundle)
            c = static_cast<char>(rng());
        Write(tree / (kBundle + 1), bundle);
        for (const char* name : {"index.html", "game.js", "game.wasm", "game.data", "a.png",
                                 "style.css", "levels.json"})
            Write(tree / "web" / name, std::string("contents of ") + name);
        Write(tree / "web/empty.json", "");
        // Larger than the server keeps in memory: streamed from the open file instead.
        std::string big(server::kMaxKeptFileBytes + 4096, '\0');
        for (size_t i = 0; i < big.size(); i += 64)
            big[i] = static_cast<char>(rng());
        Write(tree / "web/big.data", big);
        Write(tree / ".hidden", "hidden");
        Write(tree / ".cache/kept", "hidden");
        Write(folder / "secret.txt", "secret");
        // One link leads to a file outside the tree, the other to the folder above it. Through the
        // second, even /outside/tree/web/index.html comes back to a served file, and that has to
        // be refused too.
        fs::create_symlink(folder / "secret.txt", tree / "link.txt");
        fs::create_symlink(folder, tree / "outside");
        fs::permissions(folder, fs::perms::all);
        // nginx's workers read the tree as an unprivileged user.
        for (const auto& e : fs::recursive_directory_iterator(tree))
            if (!e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
        // The iterator above does not yield `tree` itself, so it is opened up here. Links are
        // skipped there because fs::permissions follows them and would change secret.txt and
        // `folder` instead.
        fs::permissions(tree, fs::perms::all);

        // The empty hash file path makes Start leave out the password option. Start returns once
        // the server has printed the port it picked.
        ours = ServerProcess::Start(tree, "", {"--static"});
        ASSERT_NE(ours, nullptr);
        // Unlike our server, which picks its own port and prints it, nginx needs the number
        // beforehand, since it is written into the site configuration.
        const int port = FreeLoopbackPort();
        const auto site = PlainSite(PELLIX_NGINX_ASSETS_CONF, port, tree);
        ASSERT_TRUE(site);
        std::string log;
        // Start polls with HEAD / until some HTTP answer arrives. This tree answers that with 404,
        // which counts as being up.
        nginx = NginxProcess::Start(folder / "nginx", *site, port, 1, &log);
        ASSERT_NE(nginx, nullptr) << "nginx did not come up: " << log;
    }
    // Both processes are stopped and waited for before the folder goes, so nginx is no longer
    // writing its logs there during the removal. Resetting a null pointer does nothing, which
    // covers a SetUp that failed halfway.
    void TearDown() override {
        nginx.reset();
        ours.reset();
        fs::remove_all(folder);
    }
    // An existing file is truncated and rewritten in place, not replaced by a new one;
    // TagsFollowTheContents needs that difference. The temporary stream closes at the end of the
    // statement, so a request made afterwards sees all the bytes.
    static void Write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::unique_ptr<httplib::Client> Nginx() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", nginx->port);
        c->set_read_timeout(30, 0);
        return c;
    }

    // The order is fixed: our server first, nginx second. BothAnswerAlike reads its answers by
    // these positions.
    std::vector<std::unique_ptr<httplib::Client>> Both() const {
        std::vector<std::unique_ptr<httplib::Client>> both;
        both.push_back(ours->Client());
        both.push_back(Nginx());
        return both;
    }

    fs::path folder, tree;
    std::string bundle;
    std::unique_ptr<ServerProcess> ours;
    std::unique_ptr<NginxProcess> nginx;
};

// Each request goes to both servers, and both must give the listed status. For successful answers
// the bodies and a set of headers must agree as well.
TEST_F(StaticTreeServers, BothAnswerAlike) {
    struct Case {
        const char* method;
        std::string path;
        httplib::Headers headers;
        int status;
    };
    // For example, "bytes=99990-500000" is cut to the file's end and yields 10 bytes with 206,
    // while "bytes=0-1,5-6" asks for two ranges and gets the whole file with 200.
    const std::vector<Case> cases = {
        {"GET", kBundle, {}, 200},
        {"HEAD", kBundle, {}, 200},
        {"GET", kBundle, {{"Range", "bytes=0-99"}}, 206},
        {"GET", kBundle, {{"Range", "bytes=99000-"}}, 206},
        {"GET", kBundle, {{"Range", "bytes=-10"}}, 206},
        {"GET", kBundle, {{"Range", "bytes=99990-500000"}}, 206},
        {"HEAD", kBundle, {{"Range", "bytes=10-19"}}, 206},
        {"GET", kBundle, {{"Range", "bytes=100000-"}}, 416},
        {"GET", kBundle, {{"Range", "bytes=0-1,5-6"}}, 200},
        {"GET", "/web/index.html", {}, 200},
        {"GET", "/web/game.js", {}, 200},
        {"GET", "/web/game.wasm", {}, 200},
        {"GET", "/web/game.data", {}, 200},
        {"GET", "/web/a.png", {}, 200},
        {"GET", "/web/style.css", {}, 200},
        {"GET", "/web/levels.json", {}, 200},
        {"GET", "/web/empty.json", {}, 200},
        {"GET", "/web/big.data", {}, 200},
        {"GET", "/web/big.data", {{"Range", "bytes=16777000-16781000"}}, 206},
        {"GET", "/web/big.data", {{"Range", "bytes=-100"}}, 206},
        {"GET", "/pellix/android/animals/lion", {}, 404},
        {"GET", "/pellix/android/animals/", {}, 404},
        {"GET", "/pellix", {}, 404},
        {"GET", "/", {}, 404},
        {"GET", "/.hidden", {}, 404},
        {"GET", "/.cache/kept", {}, 404},
        {"POST", kBundle, {}, 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path +
                     (c.headers.empty() ? "" : " " + c.headers.begin()->second));
        std::vector<httplib::Result> answers;
        for (const auto& client : Both()) {
            const std::string method = c.method;
            answers.push_back(method == "GET" ? client->Get(c.path, c.headers)
                              : method == "HEAD"
                                  ? client->Head(c.path, c.headers)
                                  : client->Post(c.path, c.headers, "x=1", "text/plain"));
        }
        // A result is empty when the request got no answer at all, and it must not be dereferenced
        // then.
        ASSERT_TRUE(answers[0] && answers[1]);
        const httplib::Response &a = *answers[0], &b = *answers[1];
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(b.status, c.status) << "nginx";
        // Error pages are each server's own, so only their status is compared.
        if (c.status >= 400) continue;
        // Not EXPECT_EQ: the bodies are binary and long.
        EXPECT_TRUE(a.body == b.body) << a.body.size() << " bytes vs " << b.body.size();
        for (const char* h : {"Content-Length", "Content-Type", "Content-Range", "Cache-Control",
                              "Access-Control-Allow-Origin"})
            EXPECT_EQ(a.get_header_value(h), b.get_header_value(h)) << h;
        // The browser game reads them from another address.
        EXPECT_EQ(a.get_header_value("Access-Control-Allow-Origin"), "*");
        // Tags are required from both but not compared, because each server may build them in its
        // own way.
        EXPECT_FALSE(a.get_header_value("ETag").empty());
        EXPECT_FALSE(b.get_header_value("ETag").empty()) << "nginx";
    }
    // Spot checks against the file itself, so that two equal wrong answers cannot pass.
    auto tail = ours->Client()->Get(kBundle, {{"Range", "bytes=99990-500000"}});
    ASSERT_TRUE(tail);
    // Offset 99990 of 100000 leaves the last 10 bytes, the part that remains after the range's end
    // is clamped.
    EXPECT_TRUE(tail->body == bundle.substr(99990));
    EXPECT_EQ(tail->get_header_value("Content-Range"), "bytes 99990-99999/100000");
    EXPECT_TRUE(ours->Client()->Get(kBundle)->body == bundle);
}

// Plain and percent-encoded parent steps and both links are tried on each server. Any 4xx will do,
// since the two may refuse with different codes.
TEST_F(StaticTreeServers, NothingOutsideTheFilesIsServed) {
    for (const std::string path :
         {"/../secret.txt", "/%2e%2e/secret.txt", "/web/../../secret.txt", "/link.txt",
          "/outside/secret.txt", "/outside/tree/web/index.html", "/%2e%2e%2fsecret.txt"}) {
        SCOPED_TRACE(path);
        for (const auto& client : Both()) {
            auto r = client->Get(path);
            ASSERT_TRUE(r);
            EXPECT_GE(r->status, 400);
            EXPECT_LT(r->status, 500);
            EXPECT_EQ(r->body.find("secret"), std::string::npos);
            // The files under web begin with these words, so this catches index.html being reached
            // through the link back into the tree.
            EXPECT_EQ(r->body.find("contents of"), std::string::npos);
        }
    }
}

// The steps build on each other: `tag` belongs to the first contents and `tag2` to the rewritten
// ones, and each is sent again after the file has moved on.
TEST_F(StaticTreeServers, TagsFollowTheContents) {
    auto c = ours->Client();
    auto first = c->Get("/web/levels.json");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_EQ(tag.front(), '"');
    auto same = c->Get("/web/levels.json", {{"If-None-Match", tag}});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304);
    EXPECT_TRUE(same->body.empty());
    EXPECT_EQ(same->get_header_value("ETag"), tag);
    // nginx is asked with the tag it issued itself, as our server's tag need not mean anything to
    // it.
    auto nginxTag = Nginx()->Get("/web/levels.json")->get_header_value("ETag");
    EXPECT_EQ(Nginx()->Get("/web/levels.json", {{"If-None-Match", nginxTag}})->status, 304);

    // Rewritten in place with as many bytes, then replaced by a new file: each time the kept
    // copy is dropped and the tag changes with the contents.
    std::string text = first->body;
    // Only the case of the first letter changes, from "contents" to "Contents", so the file's size
    // gives no hint that it is new.
    text[0] = 'C';
    Write(tree / "web/levels.json", text);
    auto changed = c->Get("/web/levels.json", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, text);
    const std::string tag2 = changed->get_header_value("ETag");
    EXPECT_NE(tag2, tag);
    Write(tree / "web/new.json", "replaced");
    // The rename puts a different file under the old name, unlike the rewrite in place above.
    fs::rename(tree / "web/new.json", tree / "web/levels.json");
    auto replaced = c->Get("/web/levels.json", {{"If-None-Match", tag2}});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, 200);
    EXPECT_EQ(replaced->body, "replaced");
    // A range under an old tag asks for the whole new file.
    auto ifRange = c->Get("/web/levels.json", {{"Range", "bytes=0-1"}, {"If-Range", tag2}});
    ASSERT_TRUE(ifRange);
    // Had the old tag been accepted, this would be 206 with just the two bytes "re", which a
    // client could then join to bytes of the earlier file.
    EXPECT_EQ(ifRange->status, 200);
    EXPECT_EQ(ifRange->body, "replaced");
    // The same bytes give the same tag, whatever the file's times.
    Write(tree / "web/levels.json", text);
    // `tag2` was issued for these same bytes before the replacement, so its return shows that the
    // tag depends on the contents alone.
    EXPECT_EQ(c->Get("/web/levels.json")->get_header_value("ETag"), tag2);
}

}  // namespace
