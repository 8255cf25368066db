// util/platform.cpp - POSIX implementations of the platform operations.
#include "util/platform_api.h"
#include "util/platform_seam.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>

namespace quorvel {
namespace {

// CLOCK_MONOTONIC in nanoseconds: a counter of known frequency that never
// steps back, which is all the elapsed-time clock asks of it.
int iSystemFrequency(int64_t* pllFreq) {
  timespec ts;
  if (clock_getres(CLOCK_MONOTONIC, &ts) != 0) {
    *pllFreq = 0;
    return 0;
  }
  *pllFreq = 1000000000;
  return 1;
}

void vSystemCounter(int64_t* pllCount) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  *pllCount = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint32_t ulSystemTicks() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ullMs = static_cast<uint64_t>(ts.tv_sec) * 1000u +
                   static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ullMs);  // wraps as a 32-bit tick count does
}

// MemAvailable is the kernel's estimate of what can be allocated without
// swapping; kernels before 3.14 lack it, and then free pages stand in.
uint64_t ullSystemAvailableMemory() {
  if (FILE* fp = std::fopen("/proc/meminfo", "r")) {
    char szLine[256];
    unsigned long long ullKiB = 0;
    int iFound = 0;
    while (!iFound && std::fgets(szLine, sizeof szLine, fp))
      iFound = std::sscanf(szLine, "MemAvailable: %llu kB", &ullKiB) == 1;
    std::fclose(fp);
    if (iFound) return static_cast<uint64_t>(ullKiB) * 1024u;
  }
  long lPages = sysconf(_SC_AVPHYS_PAGES);
  long lPageSize = sysconf(_SC_PAGESIZE);
  if (lPages <= 0 || lPageSize <= 0) return 0;
  return static_cast<uint64_t>(lPages) * static_cast<uint64_t>(lPageSize);
}

// The first "model name" of /proc/cpuinfo (x86 and most others name it so).
int iSystemCpuModel(char* szModel, std::size_t nSize) {
  FILE* fp = std::fopen("/proc/cpuinfo", "r");
  if (!fp || nSize == 0) {
    if (fp) std::fclose(fp);
    return 0;
  }
  char szLine[512];
  int iFound = 0;
  while (!iFound && std::fgets(szLine, sizeof szLine, fp)) {
    if (std::strncmp(szLine, "model name", 10) != 0) continue;
    const char* pch = std::strchr(szLine, ':');
    if (!pch) continue;
    for (++pch; *pch == ' ' || *pch == '\t';) ++pch;
    std::size_t n = std::strcspn(pch, "\n");
    if (n >= nSize) n = nSize - 1;
    std::memcpy(szModel, pch, n);
    szModel[n] = '\0';
    iFound = n > 0;
  }
  std::fclose(fp);
  return iFound;
}

const Platform kSystem = {iSystemFrequency, vSystemCounter, ulSystemTicks,
                            ullSystemAvailableMemory, iSystemCpuModel};
Platform s_current = kSystem;

}  // namespace

const Platform& platform() { return s_current; }

const Platform& systemPlatform() { return kSystem; }

void vSetPlatform(const Platform* pReplacement) {
  s_current = pReplacement ? *pReplacement : kSystem;
}

void vAdviseLargePages(void* pv, std::size_t nBytes) {
#ifdef MADV_HUGEPAGE
  // madvise wants whole pages: advise the pages wholly inside the range.
  const long lPageSize = sysconf(_SC_PAGESIZE);
  if (lPageSize <= 0) return;
  const uintptr_t ulMask = static_cast<uintptr_t>(lPageSize) - 1;
  const uintptr_t ulFirst = (reinterpret_cast<uintptr_t>(pv) + ulMask) & ~ulMask;
  const uintptr_t ulEnd = (reinterpret_cast<uintptr_t>(pv) + nBytes) & ~ulMask;
  if (ulEnd > ulFirst)
    madvise(reinterpret_cast<void*>(ulFirst), ulEnd - ulFirst, MADV_HUGEPAGE);
#else
  (void)pv;
  (void)nBytes;
#endif
}

}  // namespace quorvel
