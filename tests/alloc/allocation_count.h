// allocation_count.h -- counts every heap allocation the program makes while armed
//
// The test binary replaces the global operator new and delete in all their
// forms and, with the GNU C library, malloc, calloc, realloc, the aligned
// forms and free; each allocation made while counting is armed is counted,
// and the first few are remembered with the call stack that made them.
#pragma once

namespace snake40::alloc {

void startCounting();
// Disarms and returns the allocations counted since startCounting.
long stopCounting();

// Writes the remembered allocations (size and call stack) to standard error.
void reportAllocations();

}  // namespace snake40::alloc
