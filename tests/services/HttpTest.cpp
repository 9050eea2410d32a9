// The curl client against a server on 127.0.0.1: answers arrive in Poll(), never before.
#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/io/Http.h"
#include "engine/io/HttpTesting.h"
#include "services/TempDir.h"

using pellix::engine::Http;
using pellix::engine::HttpOperation;
using services_test::PumpUntil;

namespace {
class HttpServer : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 'x'), "application/octet-stream");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Got-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Got-Key", req.get_header_value("X-Key"));
            res.set_content(req.body, "application/octet-stream");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("late", "text/plain");
        });
        server.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    bool Wait(const std::shared_ptr<const HttpOperation>& op) {
        return PumpUntil([&] { return op->isDone; }, [&] { http.Poll(); });
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Http http;
};
}  // namespace

TEST_F(HttpServer, GetCompletesInsidePollWithProgress) {
    int completions = 0;
    auto op = http.Get(Url("/big"), [&](const HttpOperation& o) {
        ++completions;
        EXPECT_TRUE(o.isDone);
    });
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(completions, 0);  // nothing runs before a Poll
    ASSERT_TRUE(Wait(op));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(op->responseCode, 200);
    EXPECT_EQ(op->body.size(), 200000u);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(http.Pending(), 0u);
}

TEST_F(HttpServer, ErrorFlags) {
    auto missing = http.Get(Url("/missing"));
    auto refused = http.Get("http://127.0.0.1:1/");
    auto fileUrl = http.Get("file:///etc/passwd");
    ASSERT_TRUE(Wait(missing));
    ASSERT_TRUE(Wait(refused));
    ASSERT_TRUE(Wait(fileUrl));
    EXPECT_TRUE(missing->isHttpError);
    EXPECT_FALSE(missing->isNetworkError);
    EXPECT_EQ(missing->responseCode, 404);
    EXPECT_EQ(missing->Text(), "no");
    EXPECT_TRUE(refused->isNetworkError);
    EXPECT_EQ(refused->responseCode, 0);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_TRUE(fileUrl->isNetworkError);  // only web addresses
    EXPECT_TRUE(fileUrl->body.empty());
}

TEST_F(HttpServer, PostSendsHeadersAndTextOrBytes) {
    auto text = http.Post(Url("/echo"), std::string("{\"a\":1}"),
                          {{"Content-Type", "application/json"}, {"X-Key", "k"}});
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0};
    auto raw =
        http.Post(Url("/echo"), bytes,
                  {{"Content-Type", "application/octet-stream"}, {"X-Key", "a\r\nX-Injected: 1"}});
    ASSERT_TRUE(Wait(text));
    ASSERT_TRUE(Wait(raw));
    EXPECT_EQ(text->Text(), "{\"a\":1}");
    auto header = [](const HttpOperation& o, const std::string& name) {
        for (auto& [k, v] : o.responseHeaders)
            if (k == name) return v;
        return std::string();
    };
    EXPECT_EQ(header(*text, "X-Got-Type"), "application/json");
    EXPECT_EQ(header(*text, "X-Got-Key"), "k");
    EXPECT_EQ(raw->body, bytes);
    EXPECT_EQ(header(*raw, "X-Got-Key"), "");  // a header with a line break is not sent
}

TEST_F(HttpServer, CancelAndCompletionsThatStartRequests) {
    auto slow = http.Get(Url("/slow"), [](const HttpOperation&) {});
    http.Cancel(slow);
    http.Poll();
    EXPECT_TRUE(slow->isDone);
    EXPECT_TRUE(slow->isNetworkError);
    std::shared_ptr<const HttpOperation> second;
    auto first =
        http.Get(Url("/missing"), [&](const HttpOperation&) { second = http.Get(Url("/big")); });
    ASSERT_TRUE(Wait(first));
    ASSERT_TRUE(second);
    ASSERT_TRUE(Wait(second));
    EXPECT_TRUE(second->Succeeded());
}

// Without a usable libcurl (no such file, or a library without curl's functions) every request
// still ends inside Poll() as a network error, and the server is never reached.
TEST_F(HttpServer, WithoutLibcurlEveryRequestFailsCleanly) {
    struct Restore {
        ~Restore() { pellix::engine::testing::ForceCurlLibrary(""); }
    } restore;
    for (const char* library : {"libpellix-no-such-curl.so", "libm.so.6"}) {
        SCOPED_TRACE(library);
        pellix::engine::testing::ForceCurlLibrary(library);
        Http missing;
        int completions = 0;
        auto get = missing.Get(Url("/big"), [&](const HttpOperation& o) {
            ++completions;
            EXPECT_TRUE(o.isNetworkError);
        });
        auto post = missing.Post(Url("/echo"), std::string("x"), {{"X-Key", "k"}},
                                 [&](const HttpOperation&) { ++completions; });
        auto cancelled = missing.Get(Url("/big"));
        missing.Cancel(cancelled);
        EXPECT_FALSE(get->isDone);
        EXPECT_EQ(missing.Pending(), 3u);
        missing.Poll();
        EXPECT_EQ(completions, 2);
        EXPECT_EQ(missing.Pending(), 0u);
        for (const auto& op : {get, post}) {
            EXPECT_TRUE(op->isDone);
            EXPECT_TRUE(op->isNetworkError);
            EXPECT_FALSE(op->Succeeded());
            EXPECT_EQ(op->responseCode, 0);
            EXPECT_TRUE(op->body.empty());
            EXPECT_EQ(op->error, "HTTP unavailable: libcurl could not be loaded");
        }
        EXPECT_TRUE(cancelled->isDone);
        EXPECT_TRUE(cancelled->isNetworkError);
    }
    // The system's libcurl again for clients that open it from now on.
    pellix::engine::testing::ForceCurlLibrary("");
    auto again = http.Get(Url("/big"));
    ASSERT_TRUE(Wait(again));
    EXPECT_TRUE(again->Succeeded());
}

// A server whose certificate nobody vouches for is refused: TLS peers are verified.
TEST(HttpTls, AnUnverifiedCertificateIsANetworkError) {
    services_test::TempDir dir;
    const std::string key = dir.path + "/key.pem", cert = dir.path + "/cert.pem";
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "
        "/CN=127.0.0.1 "
        "-keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command";
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret page", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Http http;
    auto op = http.Get("https://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_TRUE(PumpUntil([&] { return op->isDone; }, [&] { http.Poll(); }));
    EXPECT_TRUE(op->isNetworkError);
    EXPECT_TRUE(op->body.empty());
    server.stop();
    thread.join();
}
