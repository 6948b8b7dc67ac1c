#pragma once
// Heap allocations of the whole program so far, counted by replacements of the global allocation
// functions (AllocationCount.cpp, linked into the benchmarks that report allocations).
#include <cstdint>

namespace vlk::bench {

uint64_t AllocationCount();

} // namespace vlk::bench
