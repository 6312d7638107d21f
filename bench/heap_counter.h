// The live bytes of the process's C++ heap and their peak, for the memory
// figures of the benchmarks. Every operator new and delete of the process
// (the libraries loaded at run time included) goes through the counter; the
// C allocations of the database and the vendor areas do not. The number of
// allocations counts them all: the program's malloc, calloc and realloc
// stand in for the C library's in every library of the process.
#pragma once

#include <cstddef>

namespace bench::heap {

// Bytes allocated and not yet freed.
std::size_t live();
// The highest live() since the last reset_peak().
std::size_t peak();
void reset_peak();
// Heap allocations (malloc, calloc, realloc, operator new) made so far by
// the whole process.
std::size_t allocations();

}  // namespace bench::heap
