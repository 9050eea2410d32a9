// The asset tree on loopback: GET throughput of pellix-server --static against nginx with the
// shipped assets.conf over the same tree (wrk, keep-alive, 4 threads x 64 connections), on a
// bundle-sized file and on a small one. The goal is pellix-server at half nginx's rate or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "server/NginxSite.h"
#include "server/ServerProcess.h"

namespace {

using namespace pellix::test;

constexpr const char* kBundlePath = "/pellix/android/animals/tiger";
constexpr const char* kSmallPath = "/web/game.json";

struct AssetRig {
    fs::path folder, tree;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<NginxProcess> nginx;
    bool ok = false;

    AssetRig() {
        folder = MakeTempFolder("bench-assets");
        tree = folder / "tree";
        fs::create_directories(tree / "pellix/android/animals");
        fs::create_directories(tree / "web");
        std::mt19937 rng(3);
        std::string bytes(256u * 1024u, '\0');  // about the size of an animal's bundle
        for (auto& c : bytes)
            c = static_cast<char>(rng());
        std::ofstream(tree / "pellix/android/animals/tiger", std::ios::binary) << bytes;
        std::ofstream(tree / "web/game.json") << std::string(2048, 'x');
        fs::permissions(folder, fs::perms::all);
        for (const auto& e : fs::recursive_directory_iterator(tree))
            fs::permissions(e.path(), fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add);
        fs::permissions(tree, fs::perms::all);
        server = ServerProcess::Start(tree, "", {"--static"});
        if (!server) return;
        const int port = FreeLoopbackPort();
        const auto site = PlainSite(PELLIX_NGINX_ASSETS_CONF, port, tree);
        if (!site) return;
        nginx = NginxProcess::Start(folder / "nginx", *site, port, 4);
        ok = nginx != nullptr;
    }
    ~AssetRig() {
        nginx.reset();
        server.reset();
        fs::remove_all(folder);
    }
};

AssetRig& TheAssetRig() {
    static AssetRig rig;
    return rig;
}

// Requests per second wrk reached on `url`; 0 when wrk is missing or failed.
double WrkRate(const std::string& url) {
    const std::string cmd = "wrk -t4 -c64 -d2s " + url + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0;
    char line[512];
    double rate = 0;
    while (std::fgets(line, sizeof line, p))
        std::sscanf(line, "Requests/sec: %lf", &rate);
    ::pclose(p);
    return rate;
}

// Seconds per request (what scripts/bench-ratios.py compares) and requests per second.
void Measure(benchmark::State& state, bool ours, const char* path) {
    AssetRig& rig = TheAssetRig();
    if (!rig.ok) return state.SkipWithError("no pellix-server or nginx");
    const int port = ours ? rig.server->port : rig.nginx->port;
    double rate = 0;
    for (auto _ : state)
        rate = WrkRate("http://127.0.0.1:" + std::to_string(port) + path);
    if (rate <= 0) return state.SkipWithError("wrk did not run");
    state.counters["requests_per_s"] = rate;
    state.counters["s_per_request"] = 1.0 / rate;
}

void BM_AssetGetBundle_PellixServer(benchmark::State& s) {
    Measure(s, true, kBundlePath);
}
void BM_AssetGetBundle_Nginx(benchmark::State& s) {
    Measure(s, false, kBundlePath);
}
void BM_AssetGetSmall_PellixServer(benchmark::State& s) {
    Measure(s, true, kSmallPath);
}
void BM_AssetGetSmall_Nginx(benchmark::State& s) {
    Measure(s, false, kSmallPath);
}

// One wrk run (2 s) per iteration: longer than any minimum time, so each repetition is one run.
BENCHMARK(BM_AssetGetBundle_PellixServer)->Unit(benchmark::kSecond);
BENCHMARK(BM_AssetGetBundle_Nginx)->Unit(benchmark::kSecond);
BENCHMARK(BM_AssetGetSmall_PellixServer)->Unit(benchmark::kSecond);
BENCHMARK(BM_AssetGetSmall_Nginx)->Unit(benchmark::kSecond);

}  // namespace
