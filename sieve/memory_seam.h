// sieve/memory_seam.h - the sieve's source of memory, replaceable by tests.
//
// The segmented sieve sizes its array from the available physical memory
// and halves the size while the heap refuses it.  Tests drive both ends of
// that rule: the memory report through the platform layer, the refusals
// through this pointer.
#ifndef QUORVEL_SIEVE_MEMORY_SEAM_H
#define QUORVEL_SIEVE_MEMORY_SEAM_H

#include <cstddef>

namespace quorvel {

// Takes the sieve array, or returns a null pointer when the heap refuses;
// the array is released with std::free.  By default std::malloc, with a
// request for large pages on big arrays.
extern void* (*pvSieveAlloc)(std::size_t nBytes);

}  // namespace quorvel

#endif
