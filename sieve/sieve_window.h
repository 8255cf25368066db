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

// Entries (odd numbers) per window that the callers use: small enough that
// a window stays in the level-2 cache while the larger primes strike it.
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

// A segment under way.  Entry i stands for ulLB + 2i; ulDone entries have
// been sieved so far.
struct SieveSegment {
  uint32_t ulLB;
  uint32_t ulUB;
  uint32_t ulEntries;
  uint32_t ulDone;
  bool bPreSieve;  // the primes 3 to 47 strike through their patterns
  // The other sieving primes by how they strike: within each level-1 block,
  // each span of blocks or the whole window, by the wheel or every odd
  // multiple.
  std::vector<SieveStriker> wheel[kiLevels], plain[kiLevels];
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
