// Checking and loading a downloaded animal bundle, on the Tiger's real bundle (the build's
// bundle tree): the verify-only pass the download does before caching (hashes streamed, nothing
// kept), the full read (entries kept), and the load the home screen does when the Tiger is chosen
// (the read, then the rig parsed and every 2x part picture decoded). The yardstick is libzip
// inflating every entry of the same bytes with no check at all.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animal/Bundle.h"
#include "engine/anim/Puppet.h"

namespace {

const std::string& BundleBytes() {
    static const std::string bytes = [] {
        std::ifstream in(PELLIX_TIGER_BUNDLE, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    return bytes;
}

// The real bundle or an error on the benchmark: a silent stand-in would give figures for
// another file.
bool HaveBundle(benchmark::State& state) {
    if (!BundleBytes().empty()) return true;
    state.SkipWithError("no Tiger bundle at " PELLIX_TIGER_BUNDLE " (build the `bundles` target)");
    return false;
}

void BM_VerifyBundle(benchmark::State& state) {
    if (!HaveBundle(state)) return;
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
    if (!HaveBundle(state)) return;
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

void BM_LoadTigerFromBundle(benchmark::State& state) {
    if (!HaveBundle(state)) return;
    const std::string& zip = BundleBytes();
    std::string why;
    for (auto _ : state) {
        auto bundle = pellix::animal::ReadBundle(zip, "Tiger", &why);
        if (!bundle) {
            state.SkipWithError(why.c_str());
            break;
        }
        const auto& entries = bundle->entries;
        auto model = pellix::engine::anim::LoadPuppetFromFiles(
            [&entries](std::string_view name) -> std::optional<std::string> {
                auto it = entries.find(std::string(name));
                if (it == entries.end()) return std::nullopt;
                return it->second;
            },
            2, &why);
        if (!model) {
            state.SkipWithError(why.c_str());
            break;
        }
        benchmark::DoNotOptimize(model->textures.size());
    }
}
BENCHMARK(BM_LoadTigerFromBundle)->Unit(benchmark::kMillisecond);

// Every entry inflated by libzip into one reused buffer: no names, sizes or hashes checked.
void BM_BareUnzip(benchmark::State& state) {
    if (!HaveBundle(state)) return;
    const std::string& bytes = BundleBytes();
    std::vector<char> buffer(size_t{1} << 16);
    for (auto _ : state) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        zip_error_fini(&error);
        if (zip == nullptr) {
            if (source) zip_source_free(source);
            state.SkipWithError("libzip cannot open the bundle");
            break;
        }
        const zip_int64_t count = zip_get_num_entries(zip, 0);
        int64_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
            if (f == nullptr) continue;
            zip_int64_t n;
            while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0)
                total += n;
            zip_fclose(f);
        }
        zip_discard(zip);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BareUnzip);

}  // namespace
