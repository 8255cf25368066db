// util/platform.h - the one place that knows the operating system.
//
// The library was designed around a desktop system's high-resolution
// performance counter, its millisecond tick count and its query of available
// physical memory.  Here they come from POSIX clocks and /proc/meminfo.  All
// four go through a table of function pointers so that tests can replace any
// of them and drive the edge cases (no counter, a wrapping tick count, almost
// no memory) that a real machine never shows on demand.
#ifndef QUORVEL_UTIL_PLATFORM_H
#define QUORVEL_UTIL_PLATFORM_H

#include <cstddef>
#include <cstdint>

struct QvPlatform {
  // Counts per second of the high-resolution counter into *pllFreq; returns
  // 0 when there is no such counter.
  int (*iQueryFrequency)(int64_t* pllFreq);
  // Current count of the high-resolution counter into *pllCount.
  void (*vQueryCounter)(int64_t* pllCount);
  // Milliseconds since an arbitrary start, wrapping after 2^32 ms.
  uint32_t (*ulTickCount)();
  // Physical memory available to a new allocation, in bytes.
  uint64_t (*ullAvailableMemory)();
};

// The table in force: the system's, or what a test installed.
const QvPlatform& platform();

// Test seam: install a replacement table (copied), or restore the system's
// with a null pointer.
void vSetPlatform(const QvPlatform* pReplacement);

// The system's own entries, for tests that replace only some of them.
const QvPlatform& systemPlatform();

// Asks the system to back the memory [pv, pv + nBytes) with large pages
// where it can (transparent huge pages on Linux), so that first touching a
// multi-gigabyte array takes a few thousand page faults, not a million.  A
// hint only: it changes no contents and may do nothing.
void vAdviseLargePages(void* pv, std::size_t nBytes);

#endif
