// sieve/memory.cpp - the available-memory query and the sieve's allocator.
#include "sieve/memory.h"

#include <cstdlib>

#include "sieve.h"
#include "util/platform_api.h"

namespace {

// The segmented sieve works in the first 4 MiB of its array, window after
// window; large pages, where the system grants them, back those with a few
// page faults instead of a thousand.
void* pvMallocLargePages(std::size_t nBytes) {
  void* pv = std::malloc(nBytes);
  if (pv != nullptr && nBytes >= (std::size_t{4} << 20)) quorvel::vAdviseLargePages(pv, nBytes);
  return pv;
}

}  // namespace

void* (*pvSieveAlloc)(std::size_t) = pvMallocLargePages;

uint32_t __ulPhysicalMemoryAvailable() {
  // A 32-bit memory-status query saturates at 4 GiB - 1; so does this one.
  const uint64_t ullBytes = quorvel::platform().ullAvailableMemory();
  return ullBytes > 4294967295u ? 4294967295u : static_cast<uint32_t>(ullBytes);
}
