// The shipped nginx configuration in front of pellix-server on loopback: TLS ends at nginx, the
// tree is read straight from disk, uploads go through to the server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/ServerProcess.h"

namespace {

using namespace pellix::test;

// The fixture runs two processes, pellix-server and an nginx that loads the shipped site
// configuration with its ports and paths swapped for scratch ones. SetUp starts pellix-server
// first because its port goes into that configuration, then makes a certificate, writes the files,
// spawns nginx and polls until it answers. The tests talk only to nginx over verified TLS. Both
// processes share one tree: pellix-server writes it and nginx reads it.
constexpr const char* kPassword = "Qx9!";

// The zeroed address asks for port 0, which makes the kernel pick a free port; getsockname then
// tells which one. The socket is closed again so that nginx can bind the same number.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Changes the first match only. False means the text was not found, so SetUp stops when the
// shipped configuration no longer has the expected wording and never tests a half-adapted one.
bool Replace(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

// The single quotes keep spaces and shell characters in paths literal, so no argument may contain
// a single quote itself. The result is that of std::system, 0 on success.
int RunCommand(const std::vector<std::string>& args) {
    std::string cmd;
    for (const auto& a : args)
        cmd += "'" + a + "' ";
    return std::system((cmd + ">/dev/null 2>&1").c_str());
}

class NginxProxy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_STRNE(PELLIX_NGINX_BIN, "") << "nginx is listed in scripts/deps.txt";
        folder = MakeTempFolder("nginx");
        tree = folder / "tree";
        const fs::path hash = WriteHashFile(folder, kPassword);
        server = ServerProcess::Start(tree, hash, {"--trust-proxy"});
        ASSERT_NE(server, nullptr);

        // The certificate names the loopback address as an IP entry, since the client connects by
        // address and checks it against the certificate. The key is left without a passphrase so
        // that nginx can load it unattended.
        ASSERT_EQ(
            RunCommand({PELLIX_OPENSSL_BIN, "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1", "-keyout", (folder / "tls.key").string(),
                        "-out", (folder / "tls.crt").string()}),
            0);
        std::ifstream in(PELLIX_NGINX_CONF);
        std::stringstream conf;
        conf << in.rdbuf();
        std::string site = conf.str();
        port = FreePort();
        ASSERT_TRUE(Replace(site, "server 127.0.0.1:8780;",
                            "server 127.0.0.1:" + std::to_string(server->port) + ";"));
        ASSERT_TRUE(Replace(site, "listen 443 ssl http2;",
                            "listen 127.0.0.1:" + std::to_string(port) + " ssl http2;"));
        // The IPv6 line is dropped, as it would still claim the fixed port 443.
        ASSERT_TRUE(Replace(site, "listen [::]:443 ssl http2;", ""));
        ASSERT_TRUE(Replace(site, "/etc/ssl/pellix/levels.crt", (folder / "tls.crt").string()));
        ASSERT_TRUE(Replace(site, "/etc/ssl/pellix/levels.key", (folder / "tls.key").string()));
        ASSERT_TRUE(Replace(site, "root /srv/pellix/tree;", "root " + tree.string() + ";"));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // nginx reads it.
        std::ofstream(folder / "site.conf") << site;
        // The workers run as an unprivileged user: they read the tree as any static server
        // would, and buffer bodies in a folder they may write.
        const fs::path temp = folder / "temp";
        fs::create_directories(temp);
        fs::permissions(temp, fs::perms::all);
        // The workers must pass through this folder to reach both the tree and their temp folder.
        fs::permissions(folder, fs::perms::all);
        // With the daemon off, nginx stays the very process that was spawned, so the stored pid is
        // the one to signal and wait for. The site file is included inside the http block, where
        // its server section belongs.
        std::ofstream(folder / "nginx.conf")
            << "daemon off;\nworker_processes 1;\npid " << (folder / "nginx.pid").string()
            << ";\nerror_log " << (folder / "error.log").string()
            << ";\nevents { worker_connections 128; }\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << (temp / "body").string() << ";\n"
            << "  proxy_temp_path " << (temp / "proxy").string() << ";\n"
            << "  fastcgi_temp_path " << (temp / "fcgi").string() << ";\n"
            << "  uwsgi_temp_path " << (temp / "uwsgi").string() << ";\n"
            << "  scgi_temp_path " << (temp / "scgi").string() << ";\n"
            << "  include " << (folder / "site.conf").string() << ";\n}\n";

        std::vector<std::string> args = {PELLIX_NGINX_BIN, "-p", folder.string(), "-c",
                                         (folder / "nginx.conf").string()};
        // argv only points into args, so args must stay alive and unchanged until the spawn; the
        // list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&nginx, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // Up to 250 tries with 20 ms between them, about five seconds of waiting. Any http answer
        // will do, even a 404, because the result is false only when no response came.
        for (int i = 0; i < 250; ++i) {
            if (Tls()->Get("/")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream log(folder / "error.log");
        std::stringstream l;
        l << log.rdbuf();
        FAIL() << "nginx did not come up: " << l.str();
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that failed before the spawn. The pid is then still -1,
        // which kill would take as every process it may signal.
        if (nginx > 0) {
            ::kill(nginx, SIGTERM);
            ::waitpid(nginx, nullptr, 0);
        }
        server.reset();
        fs::remove_all(folder);
    }
    std::unique_ptr<httplib::SSLClient> Tls() {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        // The certificate is self-signed, so it serves as its own authority and verification can
        // stay on.
        c->set_ca_cert_path((folder / "tls.crt").c_str());
        c->enable_server_certificate_verification(true);
        c->set_connection_timeout(2, 0);
        return c;
    }
    httplib::Result Upload(const std::string& id, const std::string& password) {
        return Tls()->Post("/games/pellix/save_level.php", {{"password", password}},
                           httplib::Params{{"id", id}, {"data", SmallLevelJson()}});
    }

    fs::path folder, tree;
    std::unique_ptr<ServerProcess> server;
    pid_t nginx = -1;
    int port = 0;
};

TEST_F(NginxProxy, UploadsPassThroughAndReadsComeFromTheTree) {
    auto up = Upload("", kPassword);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 200);
    EXPECT_EQ(up->body, "1");
    auto wrong = Upload("", "nope");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);

    auto list = Tls()->Get("/games/pellix/levels/_levels.json");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_NE(list->body.find("00001.json"), std::string::npos);
    // The nginx.conf written by SetUp has no type table, so this type has to come from the shipped
    // site configuration.
    EXPECT_EQ(list->get_header_value("Content-Type"), "application/json");

    // Reads need no pellix-server at all; uploads do.
    server.reset();
    // nginx is a process of its own and keeps running after the reset.
    auto level = Tls()->Get("/games/pellix/levels/00001.json");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->status, 200);
    EXPECT_NE(level->body.find("\"path1\""), std::string::npos);
    auto down = Upload("", kPassword);
    ASSERT_TRUE(down);
    // nginx answers 502 when it can't reach the server behind it, which shows that uploads are
    // really forwarded.
    EXPECT_EQ(down->status, 502);
}

TEST_F(NginxProxy, OnlyLevelNamesAreServed) {
    ASSERT_EQ(Upload("4", kPassword)->status, 200);
    // Both files exist on disk, so their 404 is a refusal. The bare folder address must not give a
    // listing either.
    std::ofstream(tree / "games/pellix/levels/.tmp-00005.json.x") << "{}";
    std::ofstream(tree / "secret.txt") << "no";
    for (const std::string path : {"/games/pellix/levels/.tmp-00005.json.x", "/secret.txt",
                                   "/games/pellix/levels/4.json", "/games/pellix/levels/"}) {
        SCOPED_TRACE(path);
        auto r = Tls()->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
    }
    auto get = Tls()->Get("/games/pellix/save_level.php");
    ASSERT_TRUE(get);
    // The upload address is known but not open to GET, hence 403 where unknown names get 404.
    EXPECT_EQ(get->status, 403);
}

}  // namespace
