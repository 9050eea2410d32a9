// The board queries its tracks every frame; none of those queries may allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/path/VertexPath.h"
#include "engine/path/WindingTrack.h"

namespace {
// Atomic because operator new may be called from several threads. It is initialized at compile
// time, so allocations made before main are counted correctly too.
std::atomic<long> allocations{0};
}

// These replace the global pair, so malloc/free inside them do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, but operator new must not, so one byte is requested
    // instead.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form instead of the plain one; both have to release with free,
// to match malloc.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace pellix::engine {
namespace {

TEST(VertexPath, QueriesDoNotAllocate) {
    const BezierPath track = testing::MakeWindingTrack();
    const long beforeBuild = allocations.load();
    const VertexPath vp(track);
    EXPECT_GT(allocations.load() - beforeBuild, 0);  // building does allocate: the counter works
    float sink = 0.0f;
    int hint = 0;
    // Read after the build, so only the queries are counted.
    const long before = allocations.load();
    // Starting below zero and ending past the length exercises wrapping and clamping as well.
    for (float d = -5.0f; d < vp.Length() + 5.0f; d += 0.5f) {
        for (auto end : {EndOfPathInstruction::Loop, EndOfPathInstruction::Stop}) {
            const Vector3 p = vp.GetPointAtDistance(d, end);
            sink += vp.GetPointAtDistance(d, hint, end).x;
            sink += vp.GetDirectionAtDistance(d, end).x + vp.GetRotationAtDistance(d, end).w;
            sink += vp.GetPointAtTime(d / vp.Length(), end).z;
            sink += vp.GetClosestDistanceAlongPath(p + Vector3(0.2f, 0.0f, 0.1f));
            sink += vp.GetClosestPointOnPath(p).x + vp.GetClosestTimeOnPath(p);
        }
    }
    EXPECT_EQ(allocations.load() - before, 0);
    // Uses every result, so the queries cannot be optimized away; it would fail on a not-a-number.
    EXPECT_TRUE(sink == sink);
}

}  // namespace
}  // namespace pellix::engine
