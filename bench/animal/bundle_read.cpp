// Checking a downloaded animal bundle before the game uses it: the verify-only pass (hashes
// streamed, nothing kept) and the full read (entries kept), on the Tiger's real bundle when the
// bundles are built, else on the test fixture's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animal/Bundle.h"

namespace {

const std::string& BundleBytes() {
    static const std::string bytes = [] {
        const char* path = std::filesystem::exists(PELLIX_TIGER_BUNDLE) ? PELLIX_TIGER_BUNDLE
                                                                        : PELLIX_FIXTURE_BUNDLE;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    return bytes;
}

void BM_VerifyBundle(benchmark::State& state) {
    const std::string& zip = BundleBytes();
    std::string why;
    for (auto _ : state) {
        if (!pellix::animal::VerifyBundle(zip, "Tiger", &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(zip.size()));
}
BENCHMARK(BM_VerifyBundle);

void BM_ReadBundle(benchmark::State& state) {
    const std::string& zip = BundleBytes();
    std::string why;
    for (auto _ : state) {
        auto bundle = pellix::animal::ReadBundle(zip, "Tiger", &why);
        if (!bundle) {
            state.SkipWithError(why.c_str());
            break;
        }
        benchmark::DoNotOptimize(bundle->entries.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(zip.size()));
}
BENCHMARK(BM_ReadBundle);

}  // namespace
