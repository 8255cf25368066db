// util/platform_api.h - the one place that knows the operating system, for
// util/ itself (the clock), sieve/ (the memory query, large pages) and
// driver/ (the processor model a survey's provenance names).
//
// The library was designed around a desktop system's high-resolution
// performance counter, its millisecond tick count and its query of available
// physical memory.  Here they come from POSIX clocks and /proc/meminfo.  All
// four go through a table of function pointers so that tests can replace any
// of them (util/platform_seam.h) and drive the edge cases (no counter, a
// wrapping tick count, almost no memory) that a real machine never shows on
// demand.
#ifndef QUORVEL_UTIL_PLATFORM_API_H
#define QUORVEL_UTIL_PLATFORM_API_H

#include <cstddef>
#include <cstdint>

namespace quorvel {

struct Platform {
  // Counts per second of the high-resolution counter into *pllFreq; returns
  // 0 when there is no such counter.
  int (*iQueryFrequency)(int64_t* pllFreq);
  // Current count of the high-resolution counter into *pllCount.
  void (*vQueryCounter)(int64_t* pllCount);
  // Milliseconds since an arbitrary start, wrapping after 2^32 ms.
  uint32_t (*ulTickCount)();
  // Physical memory available to a new allocation, in bytes.
  uint64_t (*ullAvailableMemory)();
  // The processor's model name into szModel (nSize bytes, NUL-terminated);
  // returns 0 when the system does not say.
  int (*iCpuModel)(char* szModel, std::size_t nSize);
};

// The table in force: the system's, or what a test installed.
const Platform& platform();

// Asks the system to back the memory [pv, pv + nBytes) with large pages
// where it can (transparent huge pages on Linux), so that first touching a
// multi-gigabyte array takes a few thousand page faults, not a million.  A
// hint only: it changes no contents and may do nothing.
void vAdviseLargePages(void* pv, std::size_t nBytes);

}  // namespace quorvel

#endif
