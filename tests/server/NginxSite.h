#pragma once
// nginx started as its own process with one shipped site configuration, on plain http on a
// loopback port, as the yardstick pellix-server's static tree is compared with.
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

extern char** environ;

namespace pellix::test {

inline int FreeLoopbackPort() {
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

// The shipped site `conf` with its TLS listeners swapped for plain http on 127.0.0.1:`port`
// and its root set to `root`; everything else as shipped. Nullopt when the file does not have
// the lines this relies on.
inline std::optional<std::string> PlainSite(const std::filesystem::path& conf, int port,
                                            const std::filesystem::path& root) {
    std::ifstream in(conf);
    std::string line, out;
    bool listened = false, rooted = false;
    while (std::getline(in, line)) {
        const auto text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (text.rfind("listen 443 ssl", 0) == 0) {
            line = "    listen 127.0.0.1:" + std::to_string(port) + ";";
            listened = true;
        } else if (text.rfind("listen [::]:443", 0) == 0 || text.rfind("ssl_", 0) == 0) {
            continue;
        } else if (text.rfind("root ", 0) == 0) {
            line = "    root " + root.string() + ";";
            rooted = true;
        }
        out += line + "\n";
    }
    if (!listened || !rooted) return std::nullopt;
    return out;
}

class NginxProcess {
public:
    // nginx with `site` as its one server block, in `folder` (pid, logs, temporary files),
    // once it answers `probe` on `port`. Null when it did not come up; `error` has its log.
    static std::unique_ptr<NginxProcess> Start(const std::filesystem::path& folder,
                                               const std::string& site, int port, int workers = 1,
                                               std::string* error = nullptr) {
        namespace fs = std::filesystem;
        // The workers run as an unprivileged user and need a folder they may write.
        const fs::path temp = folder / "temp";
        fs::create_directories(temp);
        fs::permissions(temp, fs::perms::all);
        fs::permissions(folder, fs::perms::all);
        std::ofstream(folder / "site.conf") << site;
        std::ofstream(folder / "nginx.conf")
            << "daemon off;\nworker_processes " << workers << ";\npid "
            << (folder / "nginx.pid").string() << ";\nerror_log " << (folder / "error.log").string()
            << ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << (temp / "body").string() << ";\n"
            << "  proxy_temp_path " << (temp / "proxy").string() << ";\n"
            << "  fastcgi_temp_path " << (temp / "fcgi").string() << ";\n"
            << "  uwsgi_temp_path " << (temp / "uwsgi").string() << ";\n"
            << "  scgi_temp_path " << (temp / "scgi").string() << ";\n"
            << "  include " << (folder / "site.conf").string() << ";\n}\n";
        std::vector<std::string> args = {PELLIX_NGINX_BIN, "-p", folder.string(), "-c",
                                         (folder / "nginx.conf").string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto p = std::unique_ptr<NginxProcess>(new NginxProcess);
        p->port = port;
        if (posix_spawn(&p->pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return nullptr;
        httplib::Client probe("127.0.0.1", port);
        probe.set_connection_timeout(1, 0);
        for (int i = 0; i < 250; ++i) {
            if (probe.Head("/")) return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (error) {
            std::ifstream log(folder / "error.log");
            std::stringstream l;
            l << log.rdbuf();
            *error = l.str();
        }
        return nullptr;
    }
    ~NginxProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = -1;
    int port = 0;

private:
    NginxProcess() = default;
};

}  // namespace pellix::test
