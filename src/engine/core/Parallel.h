#pragma once
// Independent jobs spread over a few threads: job(i) runs once for each i in [0, count), the
// calling thread taking its share, and the call returns when all are done. The browser build
// has no threads: there the caller runs them all.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace pellix::engine {

// At most `maxThreads` threads in all (the caller counts as one); `job` must be safe to run on
// several threads at once.
template <typename Job>
void ParallelFor(std::size_t count, std::size_t maxThreads, const Job& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            job(i);
    };
#ifdef __EMSCRIPTEN__
    (void)maxThreads;
    const std::size_t threads = 1;
#else
    const std::size_t threads = std::min(count, maxThreads);
#endif
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

// This machine's processors, between 1 and `cap`.
inline std::size_t Processors(std::size_t cap) {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, cap);
}

}  // namespace pellix::engine
