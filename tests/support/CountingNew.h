#pragma once
// Heap allocation counter for the steady-state tests: a binary that links CountingNew.cpp has its
// global operator new replaced, and counts every allocation made while `counting` is set.
#include <atomic>

namespace pellix::testing_alloc {

extern std::atomic<bool> counting;
extern std::atomic<long> allocations;

}  // namespace pellix::testing_alloc
