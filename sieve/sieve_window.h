// sieve/sieve_window.h - the sieve of one segment of odd numbers, run one
// window at a time.
//
// vSieve fills a whole segment; the segmented sieve needs the same entries
// but only a window at a time, so that it can collect a window's primes
// while the window is still in the cache instead of walking gigabytes of
// sieve twice.  Both run the same code: a segment is begun once (its bounds
// adjusted and its sieving primes taken from the table), then sieved window
// after window, each into a buffer of the window's length.
#ifndef QUORVEL_SIEVE_WINDOW_H
#define QUORVEL_SIEVE_WINDOW_H

#include <cstdint>
#include <vector>

// Entries (odd numbers) per window that the callers use: 4 MiB, which the
// largest sieving primes (up to 65521) strike a few whole turns of the wheel
// each, and which stays in the last-level cache from its first strike to
// its collection.
constexpr uint32_t kulSieveWindow = 128 * 32768;

// Blocks, spans, window.
constexpr int kiLevels = 3;

// A sieving prime and the index of its next multiple, counted from the
// start of the next window; ulWheel is the wheel position of that multiple
// when the prime strikes by the wheel.
struct SieveStriker {
  uint32_t ulDiv;
  uint32_t ulNext;
  uint32_t ulWheel;
};

// A segment under way.  Entry i stands for ulLB + 2i; ulDone of the
// ulEntries entries have been sieved so far.
struct SieveSegment {
  uint32_t ulLB = 0;
  uint32_t ulUB = 0;
  uint32_t ulEntries = 0;
  uint32_t ulDone = 0;
  // The primes 3 to 47 strike through their patterns and the others by the
  // wheel; otherwise every prime strikes every odd multiple.
  bool bPreSieve = false;
  // The other sieving primes by where they strike: within each level-1
  // block, each span of blocks or the whole window.
  std::vector<SieveStriker> striker[kiLevels];
};

// Adjusts *pulLB and *pulUB as vSieve does and returns false when the range
// is then empty.  Otherwise takes the sieving primes from ulPrime (fatal,
// with vSieve's message, when the table ends before a prime above the
// root) and sets *pSeg up to sieve from entry 0.  ulPrime is not read
// afterwards.
bool bSieveBegin(SieveSegment* pSeg, uint32_t* pulLB, uint32_t* pulUB,
                 const uint32_t* ulPrime);

// Sieves the next ulLength entries of the segment (at least 1, at most what
// is left) into uchWindow[0 .. ulLength - 1], 1 for a prime, 0 for a
// composite.
void vSieveNext(SieveSegment* pSeg, unsigned char* uchWindow, uint32_t ulLength);

#endif
