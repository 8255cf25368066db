// sieve/memory.cpp - the available-memory query and the sieve's allocator.
#include "sieve/memory_seam.h"

#include <cstdlib>

#include "sieve.h"
#include "util/platform_api.h"

namespace quorvel {
namespace {

// Large pages, where the system grants them, back a big array with a few
// page faults instead of thousands.
void* pvMallocLargePages(std::size_t nBytes) {
  void* pv = std::malloc(nBytes);
  if (pv != nullptr && nBytes >= (std::size_t{4} << 20)) quorvel::vAdviseLargePages(pv, nBytes);
  return pv;
}

}  // namespace

void* (*pvSieveAlloc)(std::size_t) = pvMallocLargePages;

}  // namespace quorvel

uint32_t __ulPhysicalMemoryAvailable() {
  // A 32-bit memory-status query saturates at 4 GiB - 1; so does this one.
  const uint64_t ullBytes = quorvel::platform().ullAvailableMemory();
  return ullBytes > 4294967295u ? 4294967295u : static_cast<uint32_t>(ullBytes);
}
