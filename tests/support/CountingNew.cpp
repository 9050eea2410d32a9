/*
 * Replaces the plain, array and no-throw forms of global new and delete with malloc and free; the
 * new forms share Allocate, which does the counting.
 */
#include "support/CountingNew.h"

#include <cstdlib>
#include <new>

namespace pellix::testing_alloc {

// Both have constant initialisers, so an operator new called while other globals are still being
// constructed already finds them set.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

namespace {
void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

}  // namespace pellix::testing_alloc

void* operator new(std::size_t size) {
    return pellix::testing_alloc::Allocate(size);
}
void* operator new[](std::size_t size) {
    return pellix::testing_alloc::Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The no-throw forms too (std::stable_sort's buffer uses them): every new and delete of the
// binary then pairs malloc with free, which the address sanitizer checks.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so a failed allocation is
    // turned into null here.
    try {
        return pellix::testing_alloc::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return pellix::testing_alloc::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
