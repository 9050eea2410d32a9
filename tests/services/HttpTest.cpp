// The curl client against a server on 127.0.0.1: answers arrive in Poll(), never before.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "engine/io/Http.h"
#include "engine/io/HttpTesting.h"
#include "services/EventSender.h"
#include "services/Settings.h"
#include "services/TempDir.h"

using pellix::engine::Http;
using pellix::engine::HttpOperation;
using pellix::engine::HttpOptions;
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
        // A collector that sends its callers on to a plain http address.
        server.Post("/moved", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(Url("/sink"), 307);
        });
        server.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(Url("/sink"), 302);
        });
        auto sink = [this](const httplib::Request&, httplib::Response& res) {
            ++sinkHits;
            res.set_content("got it", "text/plain");
        };
        server.Post("/sink", sink);
        server.Get("/sink", sink);
        // Without end and without a length, as a hostile or broken server might.
        server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t, httplib::DataSink& out) {
                    const std::string chunk(64 * 1024, 'z');
                    return !stopping && out.write(chunk.data(), chunk.size());
                });
        });
        // Announces more than any cap before sending a byte.
        server.Get("/declared", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(size_t(1) << 32, "application/octet-stream",
                                     [this](size_t, size_t length, httplib::DataSink& out) {
                                         const std::string chunk(
                                             std::min<size_t>(length, 64 * 1024), 'd');
                                         return !stopping && out.write(chunk.data(), chunk.size());
                                     });
        });
        server.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        stopping = true;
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
    std::atomic<int> sinkHits{0};
    std::atomic<bool> stopping{false};
    Http http;
};

// libcurl reads the address; the rule then decides on its scheme, host and user info.
struct UrlCase {
    std::string url;
    bool allowed;
};
const UrlCase kUrlCases[] = {
    {"https://example.org/", true},
    {"https://example.org", true},
    {"HTTPS://Host/", true},
    {"https://api.example.org:8443/v2/init?x=1", true},
    {"http://127.0.0.1:8080/x", true},
    {"http://127.0.0.1", true},
    {"http://localhost/", true},
    {"HTTP://LocalHost:1/", true},
    {"http://[::1]:8080/", true},
    // user info: the host written first is not the host reached
    {"http://127.0.0.1:x@otherhost/", false},
    {"http://localhost@otherhost/", false},
    {"https://user@host/", false},
    {"https://user:secret@host/", false},
    {"https://:secret@host/", false},
    {"https://@host/", false},
    // plain http elsewhere, however it starts
    {"http://localhost.evil.com/", false},
    {"http://127.0.0.1.evil/", false},
    {"http://127.0.0.1.evil.example/", false},
    {"http://[::2]/", false},
    {"http://example.org/", false},
    // not a web address at all
    {"ftp://example.org/file", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"", false},
    {"garbage", false},
    {"//example.org/", false},
    {"https://", false},
    {"https:// example.org/", false},
    {std::string("https://a.example\0@b/", 20), false},
};
}  // namespace

TEST(UrlRule, OneRuleForServicesAndTheHttpLayer) {
    for (const auto& c : kUrlCases) {
        SCOPED_TRACE(c.url);
        std::string why;
        EXPECT_EQ(pellix::engine::IsAllowedUrl(c.url, &why), c.allowed);
        EXPECT_EQ(why.empty(), c.allowed);
        EXPECT_EQ(Nimbrel::IsAllowedServiceUrl(c.url), c.allowed);
        // The reason never repeats the address: it may carry a password.
        if (!c.url.empty()) {
            EXPECT_EQ(why.find(c.url), std::string::npos);
        }
    }
    std::string why;
    EXPECT_FALSE(pellix::engine::IsAllowedUrl("https://u:pw@host/", &why));
    EXPECT_NE(why.find("user info"), std::string::npos) << why;
    EXPECT_FALSE(pellix::engine::IsAllowedUrl("http://example.org/", &why));
    EXPECT_NE(why.find("only to this machine"), std::string::npos) << why;
}

TEST(UrlRule, SettingsDropAnAddressWithUserInfo) {
    setenv("PELLIX_REMOTE_CONFIG_URL", "http://127.0.0.1:x@otherhost/config.json", 1);
    setenv("PELLIX_GAMEANALYTICS_ENDPOINT", "https://user@collector.example", 1);
    const auto s = Nimbrel::ServiceSettings::Load("");
    unsetenv("PELLIX_REMOTE_CONFIG_URL");
    unsetenv("PELLIX_GAMEANALYTICS_ENDPOINT");
    EXPECT_EQ(s.remoteConfigUrl, "");
    EXPECT_EQ(s.gameAnalyticsEndpoint, "");
}

// Without libcurl nothing can read an address, so none is allowed.
TEST(UrlRule, WithoutLibcurlEveryAddressIsRefused) {
    struct Restore {
        ~Restore() { pellix::engine::testing::ForceCurlLibrary(""); }
    } restore;
    pellix::engine::testing::ForceCurlLibrary("libpellix-no-such-curl.so");
    std::string why;
    EXPECT_FALSE(pellix::engine::IsAllowedUrl("https://example.org/", &why));
    EXPECT_NE(why.find("libcurl could not be loaded"), std::string::npos) << why;
    EXPECT_FALSE(Nimbrel::IsAllowedServiceUrl("http://127.0.0.1/"));
}

// The rule holds for requests too: the server behind the user info is never reached.
TEST_F(HttpServer, ARequestToARefusedAddressNeverLeaves) {
    auto op = http.Post("http://localhost:x@127.0.0.1:" + std::to_string(port) + "/sink",
                        std::string("event"), {});
    ASSERT_TRUE(Wait(op));
    EXPECT_TRUE(op->isNetworkError);
    EXPECT_NE(op->error.find("user info"), std::string::npos) << op->error;
    EXPECT_EQ(sinkHits, 0);
}

// A redirect to plain http is never followed, so the body is not sent again in the clear; with
// redirects off (the analytics requests) the 3xx itself is the answer.
TEST_F(HttpServer, RedirectsToPlainHttpAreNotFollowed) {
    for (bool follow : {true, false}) {
        for (const char* method : {"POST", "GET"}) {
            SCOPED_TRACE(std::string(method) + (follow ? " following" : " not following"));
            HttpOptions options;
            options.followRedirects = follow;
            auto op = std::string(method) == "POST"
                          ? http.Post(Url("/moved"), std::string("{\"event\":1}"),
                                      {{"Content-Type", "application/json"}}, {}, options)
                          : http.Get(Url("/moved"), {}, {}, options);
            ASSERT_TRUE(Wait(op));
            EXPECT_FALSE(op->Succeeded());
            if (follow) {
                EXPECT_TRUE(op->isNetworkError);
                EXPECT_NE(op->error.find("only to https"), std::string::npos) << op->error;
            } else {
                EXPECT_TRUE(op->isHttpError);
                EXPECT_EQ(op->responseCode, std::string(method) == "POST" ? 307 : 302);
            }
        }
    }
    // The defaults follow redirects, and still not to plain http.
    auto op = http.Post(Url("/moved"), std::string("secret"), {});
    ASSERT_TRUE(Wait(op));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_EQ(sinkHits, 0);
}

// Every answer has a size cap, also one sent in chunks without a length: passing it is an error
// and nothing of the body is kept.
TEST_F(HttpServer, AnswersOverTheirCapAreErrors) {
    struct Case {
        const char* path;
        uint64_t cap;
        bool ok;
    };
    const Case cases[] = {
        {"/big", 200000, true},
        {"/big", 199999, false},
        {"/big", 0, false},
        {"/endless", HttpOptions::kDefaultMaxBodyBytes, false},
        {"/declared", HttpOptions::kDefaultMaxBodyBytes, false},
        {"/declared", uint64_t(1) << 31, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
        HttpOptions options;
        options.maxBodyBytes = c.cap;
        auto op = http.Get(Url(c.path), {}, {}, options);
        ASSERT_TRUE(Wait(op));
        EXPECT_EQ(op->Succeeded(), c.ok);
        if (c.ok) {
            EXPECT_EQ(op->body.size(), 200000u);
        } else {
            EXPECT_TRUE(op->isNetworkError);
            EXPECT_TRUE(op->body.empty());
            EXPECT_NE(op->error.find("larger than the limit of " + std::to_string(c.cap)),
                      std::string::npos)
                << op->error;
        }
    }
    // Without options the API cap applies.
    auto op = http.Get(Url("/endless"));
    ASSERT_TRUE(Wait(op));
    EXPECT_TRUE(op->isNetworkError);
    EXPECT_TRUE(op->body.empty());
}

// A server that takes the connection and never answers: the request ends at its time limit.
TEST(HttpTimeout, AServerThatNeverAnswersTimesOut) {
    // Listening without ever accepting: the kernel completes the connection, nobody answers.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    Http http;
    HttpOptions options;
    options.timeoutMs = 200;
    auto get = http.Get(url, {}, {}, options);
    auto post = http.Post(url, std::string("x"), {}, {}, options);
    EXPECT_TRUE(PumpUntil([&] { return get->isDone && post->isDone; }, [&] { http.Poll(); }));
    for (const auto& op : {get, post}) {
        EXPECT_TRUE(op->isNetworkError);
        EXPECT_EQ(op->responseCode, 0);
        EXPECT_NE(op->error.find("timed out"), std::string::npos) << op->error;
    }
    close(fd);
}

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
    // The message still says why, though OpenSSL's own error texts are not loaded.
    EXPECT_NE(op->error.find("certificate"), std::string::npos) << op->error;
    server.stop();
    thread.join();
}

namespace {
// A certificate for 127.0.0.1 and localhost that the test then trusts; false without openssl.
bool MakeCertificate(const std::string& key, const std::string& cert) {
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "
        "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

template <typename Server>
int StartServer(Server& server, std::thread& thread) {
    server.set_keep_alive_max_count(1);
    const int port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}
}  // namespace

// Over https, redirects are followed (a 307 repeats the request, a 303 goes on as a GET, a
// credential stays with its host), but never down to plain http, and not for ever.
TEST(HttpTls, RedirectsAreFollowedOnlyToHttps) {
    services_test::TempDir dir;
    const std::string key = dir.path + "/key.pem", cert = dir.path + "/cert.pem";
    if (!MakeCertificate(key, cert)) GTEST_SKIP() << "no openssl command";
    struct Restore {
        ~Restore() { pellix::engine::testing::TrustCertificates(""); }
    } restore;
    pellix::engine::testing::TrustCertificates(cert);

    httplib::Server plain;
    std::atomic<int> plainHits{0};
    plain.Post("/sink", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("in the clear", "text/plain");
    });
    std::thread plainThread;
    const int plainPort = StartServer(plain, plainThread);

    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    int tlsPort = 0;
    auto at = [&](const std::string& host, const std::string& path) {
        return "https://" + host + ":" + std::to_string(tlsPort) + path;
    };
    tls.Post("/keep", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(at("127.0.0.1", "/echo"), 307);
    });
    tls.Post("/see-other", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(at("127.0.0.1", "/method"), 303);
    });
    tls.Post("/downgrade", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/sink", 307);
    });
    tls.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/loop", 302);
    });
    tls.Get("/other-host", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(at("localhost", "/headers"), 302);
    });
    tls.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    tls.Get("/method", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + " " + std::to_string(req.body.size()), "text/plain");
    });
    tls.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("auth=" + req.get_header_value("Authorization") +
                            ";other=" + req.get_header_value("X-Other"),
                        "text/plain");
    });
    std::thread tlsThread;
    tlsPort = StartServer(tls, tlsThread);

    Http http;
    auto wait = [&](const std::shared_ptr<const HttpOperation>& op) {
        return PumpUntil([&] { return op->isDone; }, [&] { http.Poll(); });
    };
    auto keep = http.Post(at("127.0.0.1", "/keep"), std::string("abc"), {});
    auto seeOther = http.Post(at("127.0.0.1", "/see-other"), std::string("abc"), {});
    auto downgrade = http.Post(at("127.0.0.1", "/downgrade"), std::string("secret"), {});
    auto loop = http.Get(at("127.0.0.1", "/loop"));
    auto otherHost =
        http.Get(at("127.0.0.1", "/other-host"), {}, {{"Authorization", "k"}, {"X-Other", "y"}});
    HttpOptions noFollow;
    noFollow.followRedirects = false;
    auto stays = http.Post(at("127.0.0.1", "/keep"), std::string("abc"), {}, {}, noFollow);
    for (const auto& op : {keep, seeOther, downgrade, loop, otherHost, stays})
        ASSERT_TRUE(wait(op)) << op->url;

    EXPECT_TRUE(keep->Succeeded()) << keep->error;
    EXPECT_EQ(keep->Text(), "abc");
    EXPECT_TRUE(seeOther->Succeeded()) << seeOther->error;
    EXPECT_EQ(seeOther->Text(), "GET 0");
    EXPECT_TRUE(downgrade->isNetworkError);
    EXPECT_NE(downgrade->error.find("only to https"), std::string::npos) << downgrade->error;
    EXPECT_TRUE(downgrade->body.empty());
    EXPECT_EQ(plainHits, 0);
    EXPECT_TRUE(loop->isNetworkError);
    EXPECT_EQ(loop->error, "too many redirects");
    EXPECT_TRUE(otherHost->Succeeded()) << otherHost->error;
    EXPECT_EQ(otherHost->Text(), "auth=;other=y");
    EXPECT_TRUE(stays->isHttpError);
    EXPECT_EQ(stays->responseCode, 307);

    tls.stop();
    tlsThread.join();
    plain.stop();
    plainThread.join();
}

// An analytics collector that points elsewhere, even over https, is not followed: the batch is
// not sent on, it counts as a failed try and its events stay queued.
TEST(HttpTls, AnalyticsBatchesAreNeverSentWhereARedirectPoints) {
    services_test::TempDir dir;
    const std::string key = dir.path + "/key.pem", cert = dir.path + "/cert.pem";
    if (!MakeCertificate(key, cert)) GTEST_SKIP() << "no openssl command";
    struct Restore {
        ~Restore() { pellix::engine::testing::TrustCertificates(""); }
    } restore;
    pellix::engine::testing::TrustCertificates(cert);
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    int port = 0;
    std::atomic<int> elsewhereHits{0};
    tls.Post("/collect", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("https://127.0.0.1:" + std::to_string(port) + "/elsewhere", 307);
    });
    tls.Post("/elsewhere", [&](const httplib::Request&, httplib::Response& res) {
        ++elsewhereHits;
        res.set_content("ok", "text/plain");
    });
    std::thread thread;
    port = StartServer(tls, thread);

    Nimbrel::EventQueue queue;
    ASSERT_TRUE(queue.Open(dir.path + "/q.db"));
    queue.Enqueue("s", "id-1", "event", 0);
    Http http;
    Nimbrel::EventSender sender(queue, http, "s", [&](const auto&, int64_t) {
        return Nimbrel::OutgoingBatch{
            "https://127.0.0.1:" + std::to_string(port) + "/collect", "event", {}};
    });
    sender.Update(1.0, 0);
    ASSERT_TRUE(sender.InFlight());
    ASSERT_TRUE(PumpUntil([&] { return !sender.InFlight(); },
                          [&] {
                              http.Poll();
                              sender.Update(1.0, 0);
                          }));
    EXPECT_EQ(sender.ConsecutiveFailures(), 1);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(elsewhereHits, 0);
    tls.stop();
    thread.join();
}
