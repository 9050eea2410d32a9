// The level server on loopback: GET throughput of pellix-server against nginx serving the same
// level tree (wrk, keep-alive, 4 threads x 64 connections), and the latency of uploads when 100
// clients save at once. The goal is pellix-server at half nginx's GET rate or more; in
// production nginx serves the reads anyway and only uploads reach pellix-server.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "server/ServerProcess.h"

namespace {

using namespace pellix::test;

constexpr const char* kPassword = "b3n!";
constexpr const char* kLevelPath = "/games/pellix/levels/00025.json";

// ok turns true only after nginx has answered a request, and each benchmark checks it before using
// the ports. An early return from the constructor leaves it false.
struct Rig {
    fs::path folder, tree;
    std::unique_ptr<ServerProcess> server;
    pid_t nginx = -1;
    int nginxPort = 0;
    double serverRate = 0, nginxRate = 0;
    bool ok = false;

    Rig() {
        folder = MakeTempFolder("bench-server");
        tree = folder / "tree";
        server = ServerProcess::Start(tree, WriteHashFile(folder, kPassword));
        if (!server) return;
        auto client = server->Client();
        for (int i = 0; i < 50; ++i)
            client->Post("/games/pellix/save_level.php", {{"password", kPassword}},
                         httplib::Params{{"id", ""}, {"data", SmallLevelJson(0.01f * i)}});
        nginxPort = FreePort();
        const fs::path temp = folder / "temp";
        fs::create_directories(temp);
        // Started as root, nginx runs its workers as an unprivileged user, who must be able to
        // enter folder and write below temp.
        fs::permissions(temp, fs::perms::all);
        fs::permissions(folder, fs::perms::all);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before nginx reads it. With daemon off the spawned process stays the nginx master, whose
        // pid the destructor signals.
        std::ofstream(folder / "nginx.conf")
            << "daemon off;\nworker_processes 4;\npid " << (folder / "nginx.pid").string()
            << ";\nerror_log " << (folder / "error.log").string()
            << ";\nevents { worker_connections 1024; }\nhttp {\n access_log off;\n"
            << " client_body_temp_path " << (temp / "b").string() << ";\n proxy_temp_path "
            << (temp / "p").string() << ";\n fastcgi_temp_path " << (temp / "f").string()
            << ";\n uwsgi_temp_path " << (temp / "u").string() << ";\n scgi_temp_path "
            << (temp / "s").string() << ";\n server {\n  listen 127.0.0.1:" << nginxPort
            << ";\n  root " << tree.string()
            << ";\n  location ~ \"^/games/pellix/levels/(_levels|[0-9]{5})\\.json$\" {\n"
            << "   default_type application/json;\n   add_header Cache-Control \"no-cache\" "
               "always;\n   etag on;\n   try_files $uri =404;\n  }\n }\n}\n";
        std::vector<std::string> args = {"/usr/sbin/nginx", "-p", folder.string(), "-c",
                                         (folder / "nginx.conf").string()};
        // These pointers lead into the strings of args, which must not change before posix_spawn
        // has run.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&nginx, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
        httplib::Client probe("127.0.0.1", nginxPort);
        // Up to 200 tries with 20 ms between them, so about 4 s of sleep at most.
        for (int i = 0; i < 200 && !probe.Get(kLevelPath); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok = static_cast<bool>(probe.Get(kLevelPath));
    }
    // The nginx check matters: the pid is still -1 after an early return, and kill(-1) would
    // signal every process the user may signal. waitpid lets nginx finish before its folder is
    // deleted.
    ~Rig() {
        if (nginx > 0) {
            ::kill(nginx, SIGTERM);
            ::waitpid(nginx, nullptr, 0);
        }
        server.reset();
        fs::remove_all(folder);
    }
    // The zeroed address asks for port 0, so the kernel picks a free port; getsockname reads it
    // back and close releases it for nginx to bind.
    static int FreePort() {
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
};

// Built on the first call, before that benchmark's timed loop, and kept until exit. A rig that
// failed to start is not retried.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

// Requests per second wrk reached on `url`; 0 when wrk is missing or failed.
double Wrk(const std::string& url) {
    const std::string cmd = "wrk -t4 -c64 -d3s " + url + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0;
    char line[512];
    // Stays 0 unless a line begins with "Requests/sec:", because sscanf leaves it alone when the
    // text does not match.
    double rate = 0;
    while (std::fgets(line, sizeof line, p))
        std::sscanf(line, "Requests/sec: %lf", &rate);
    ::pclose(p);
    return rate;
}

void BM_GetThroughput_PellixServer(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("no pellix-server or nginx");
    for (auto _ : state)
        rig.serverRate = Wrk("http://127.0.0.1:" + std::to_string(rig.server->port) + kLevelPath);
    state.counters["requests_per_s"] = rig.serverRate;
}

void BM_GetThroughput_Nginx(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("no pellix-server or nginx");
    for (auto _ : state)
        rig.nginxRate = Wrk("http://127.0.0.1:" + std::to_string(rig.nginxPort) + kLevelPath);
    state.counters["requests_per_s"] = rig.nginxRate;
    // Uses the rate the other GET benchmark left in the rig: 20000 against 40000 gives 0.5. If
    // that benchmark was filtered out, the ratio is 0.
    state.counters["pellix_server_to_nginx"] =
        rig.nginxRate > 0 ? rig.serverRate / rig.nginxRate : 0.0;
}

// 100 clients each save one level at the same moment; the latency each one sees.
void BM_UploadLatency_100Clients(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("no pellix-server");
    std::vector<double> all;
    for (auto _ : state) {
        // Sized before the threads start, so each one writes its own element and no lock is
        // needed. The joins below must come before ms is read or goes out of scope.
        std::vector<double> ms(100);
        std::vector<std::thread> clients;
        for (int i = 0; i < 100; ++i)
            clients.emplace_back([&, i] {
                auto c = rig.server->Client();
                const auto t0 = std::chrono::steady_clock::now();
                auto r = c->Post("/games/pellix/save_level.php", {{"password", kPassword}},
                                 httplib::Params{{"id", ""}, {"data", SmallLevelJson(0.1f * i)}});
                // A failed save counts as 1e9 ms instead of being dropped, so it sorts to the end
                // and shows up in max_ms.
                ms[static_cast<size_t>(i)] = r && r->status == 200
                                                 ? std::chrono::duration<double, std::milli>(
                                                       std::chrono::steady_clock::now() - t0)
                                                       .count()
                                                 : 1e9;
            });
        for (auto& t : clients)
            t.join();
        all.insert(all.end(), ms.begin(), ms.end());
    }
    std::sort(all.begin(), all.end());
    // Rounds the index down: the 500 samples of five iterations give index 249 for p50 and 494 for
    // p99.
    auto at = [&](double q) { return all[static_cast<size_t>(q * double(all.size() - 1))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = all.back();
}

// Benchmarks run in the order they are registered, so this one must stay ahead of the nginx one,
// which reads its rate.
BENCHMARK(BM_GetThroughput_PellixServer)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GetThroughput_Nginx)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UploadLatency_100Clients)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
