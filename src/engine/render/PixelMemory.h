#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace pellix::engine {

// Where a picture's pixels live. A buffer of kOwnMappingBytes or more gets pages of its own, given
// back to the system the moment it is freed. From the general heap, glibc would serve the first
// such buffers as mappings of their own and, on freeing one, raise its mapping threshold past
// that size: every later picture would then come from the heap, and the pages a released picture
// leaves there (its device copy made, its pixels freed) would stay with the process.
namespace pixel_memory {
constexpr size_t kOwnMappingBytes = size_t(128) << 10;
void* Allocate(size_t bytes);
void Free(void* p, size_t bytes);
}  // namespace pixel_memory

template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(pixel_memory::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { pixel_memory::Free(p, n * sizeof(T)); }
    // A buffer sized for a decoder to fill is not cleared first: that would touch every page
    // once more for nothing.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
};
using PixelVector = std::vector<uint8_t, PixelAllocator<uint8_t>>;

}  // namespace pellix::engine
