// sieve/segmented_sieve.cpp - vGenPrimesSieve: prime tables up to all primes
// below 2^32 by a segmented sieve of Eratosthenes.
//
// Trial division first gives the primes up to a little beyond the square root
// of the first segment's end; each segment is then sieved with the primes
// the table already holds and its primes are appended to the table.  The
// sieve array is sized by the memory the system reports, so on a large
// machine all of 2^32 is one segment.
//
// A segment is not sieved whole and then read back: that would stream
// gigabytes through memory twice.  It is sieved one window (4 MiB) at a time
// by vSieve's own code, into the first window of the array, and the
// window's primes are collected while it is still in the cache.  The table
// and the limits come out exactly as from sieving the whole segment, and
// the rest of the array, taken as sized, is never touched (so never backed
// by physical pages).
#include "sieve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "numerics.h"
#include "sieve/limits.h"
#include "sieve/memory.h"
#include "sieve/sieve_window.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

// The smallest sieve array taken, in bytes.
constexpr uint32_t kulMinSieve = 32000;

// Gathers sieve entries i .. i + 63 (each 0 or 1) into the bits of a mask,
// and counts them into *pulOnes: sixteen entries at a time, their bit 0
// moved to bit 7 and the top bits of the sixteen bytes taken at once; the
// count is the bytes' sum, two halves of eight bytes each summed by one
// instruction.
inline uint64_t ullMask64(const unsigned char* uchSieve, uint32_t i, uint32_t* pulOnes) {
  const __m128i* pv = reinterpret_cast<const __m128i*>(uchSieve + i);
  const __m128i v0 = _mm_loadu_si128(pv);
  const __m128i v1 = _mm_loadu_si128(pv + 1);
  const __m128i v2 = _mm_loadu_si128(pv + 2);
  const __m128i v3 = _mm_loadu_si128(pv + 3);
  const uint64_t ullMask =
      static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v0, 7)))) |
      static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v1, 7))))
          << 16 |
      static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v2, 7))))
          << 32 |
      static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v3, 7))))
          << 48;
  const __m128i vSum = _mm_sad_epu8(
      _mm_add_epi8(_mm_add_epi8(v0, v1), _mm_add_epi8(v2, v3)), _mm_setzero_si128());
  *pulOnes = static_cast<uint32_t>(_mm_cvtsi128_si32(vSum) +
                                   _mm_cvtsi128_si32(_mm_srli_si128(vSum, 8)));
  return ullMask;
}

// Appends the primes among sieve entries [ulFrom, ulTo) to the table (entry
// i stands for ulLB + 2i), stopping as soon as the count reaches ulLimit.
//
// Below ullFastTo, and while the count stays 64 below ulLimit, the primes of
// each 64 entries are written in rounds of eight table slots without testing
// each one, and the slots past the last prime are scratch: they are written
// again by the primes that follow, which the caller guarantees (either at
// least eight more primes are stored before the table is complete, or the
// slots lie within the first ulLimit).
void vCollect(const unsigned char* uchSieve, uint32_t ulFrom, uint32_t ulTo,
              uint64_t ullFastTo, uint32_t ulLB, uint32_t* ulPrime,
              uint32_t* pulCount, uint32_t ulLimit) {
  uint32_t ulCount = *pulCount;
  uint32_t i = ulFrom;
  const uint64_t ullFast = std::min<uint64_t>(ulTo, ullFastTo);
  for (; i + 64 <= ullFast && static_cast<uint64_t>(ulCount) + 64 <= ulLimit; i += 64) {
    uint32_t ulOnes;
    uint64_t ullMask = ullMask64(uchSieve, i, &ulOnes);
    const uint32_t ulBase = ulLB + 2 * i;
    uint32_t* pulOut = ulPrime + ulCount + 1;
    ulCount += ulOnes;
    do {
      // Bit 63 keeps the count of trailing zeros defined once the mask is
      // used up; it moves no prime.
      for (int t = 0; t < 8; ++t) {
        pulOut[t] = ulBase + 2 * static_cast<uint32_t>(
                                     __builtin_ctzll(ullMask | 0x8000000000000000ull));
        ullMask &= ullMask - 1;
      }
      pulOut += 8;
    } while (ullMask != 0);
  }
  for (; i + 64 <= ulTo && ulCount < ulLimit; i += 64) {
    uint32_t ulOnes;
    uint64_t ullMask = ullMask64(uchSieve, i, &ulOnes);
    const uint32_t ulBase = ulLB + 2 * i;
    for (; ullMask != 0 && ulCount < ulLimit; ullMask &= ullMask - 1)
      ulPrime[++ulCount] = ulBase + 2 * static_cast<uint32_t>(__builtin_ctzll(ullMask));
  }
  for (; i < ulTo && ulCount < ulLimit; ++i)
    if (uchSieve[i]) ulPrime[++ulCount] = ulLB + 2 * i;
  *pulCount = ulCount;
}

}  // namespace

void vGenPrimesSieve(uint32_t* ulPrime, uint32_t* pulN, uint32_t* pulMax) {
  uint32_t ulN = *pulN;
  uint32_t ulMax = *pulMax;
  if (ulMax > kulLargestPrime32) ulMax = kulLargestPrime32;
  if (ulN > kulPrimeCount32) ulN = kulPrimeCount32;
  if (ulMax <= 65536) ulMax = 65537;
  if (ulN <= 6542) ulN = 6543;

  // Sieve size in bytes, one per odd number: what the range needs (f), or
  // what the wanted count needs by half the upper estimate
  // p_n < n (ln n + ln ln n - 0.9385) for n >= 7022 (with a looser constant
  // below), but no more than half the available memory.
  const long double ldHalfMemory =
      std::floor(static_cast<long double>(__ulPhysicalMemoryAvailable()) / 2);
  const long double ldRange = std::floor((static_cast<long double>(ulMax) + 1) / 2) + 1;
  long double ldNeed = ldRange;
  if (ulN > 6543) {
    const long double ldCount = ulN;
    const long double ldC = ulN <= 7021 ? 8.0L : -0.9385L;
    const long double ldEstimate =
        0.5L * ldCount * (__LOGL(ldCount) + __LOGL(__LOGL(ldCount)) + ldC) + 2;
    if (ldEstimate > ldNeed) ldNeed = ldEstimate;
  }
  uint32_t ulSize = ldHalfMemory > ldNeed ? static_cast<uint32_t>(std::ceil(ldNeed))
                                          : static_cast<uint32_t>(ldHalfMemory);
  // With almost no memory reported the size would be tiny or 0, and a span
  // of 2 * size - 2 would wrap; the retry floor is the floor here too.
  if (ulSize < kulMinSieve) ulSize = kulMinSieve;

  unsigned char* uchSieve;
  while ((uchSieve = static_cast<unsigned char*>(pvSieveAlloc(ulSize))) == nullptr) {
    if (ulSize / 2 < kulMinSieve)
      vFatal("\n ERROR: uchSieve malloc failed in vGenPrimesSieve.\n");
    ulSize /= 2;
  }

  // First phase: the primes up to sqrt(2 size + 3) and 1442 beyond, which
  // sieve the first segment [3, 2 size + 1] and leave a prime above its root.
  uint32_t ulM0 = static_cast<uint32_t>(
                      std::ceil(__SQRTL(2.0L * ulSize + 3))) + 1442;
  if (ulM0 & 1) ++ulM0;
  uint32_t ulCount1 = 0;
  uint32_t ulLargest1 = ulM0;
  vGenPrimesDiv(ulPrime, &ulCount1, &ulLargest1);
  if (ulCount1 >= ulN && ulLargest1 >= ulMax) {
    *pulN = ulCount1;
    *pulMax = ulLargest1;
    std::free(uchSieve);
    return;
  }

  // Second phase: segments of ulSize odd numbers from 3 on.  The primes are
  // written again from entry 2 in the same order; every segment after the
  // first is sieved with primes below its own start, all stored by then.
  // The table is full once every odd number up to ulMax has been seen and
  // it holds ulN primes; k0 is the first odd number whose successor exceeds
  // ulMax.
  const uint64_t ullSpan = 2ull * ulSize - 2;
  const uint32_t ulWindow = std::min(kulSieveWindow, ulSize);
  const uint64_t ullK0 = (ulMax & 1) ? ulMax : ulMax - 1;
  uint32_t ulCount = 1;
  for (uint64_t ullLB = 3;; ullLB += 2ull * ulSize) {
    uint64_t ullUB = ullLB + ullSpan;
    if (ullUB > kulLargestPrime32) {
      ullUB = kulLargestPrime32;
      if (ullLB == kulLargestPrime32) {
        ulPrime[++ulCount] = kulLargestPrime32;
        *pulN = ulCount;
        *pulMax = kulLargestPrime32;
        std::free(uchSieve);
        return;
      }
      if (ullLB > kulLargestPrime32) {
        *pulN = ulCount;
        *pulMax = kulLargestPrime32;
        std::free(uchSieve);
        return;
      }
    }

    uint32_t ulLB = static_cast<uint32_t>(ullLB);
    uint32_t ulUB = static_cast<uint32_t>(ullUB);
    // The bounds are odd and LB <= UB, so the segment is never empty.
    SieveSegment seg;
    bSieveBegin(&seg, &ulLB, &ulUB, ulPrime);
    if (ulLB != ullLB || ulUB != ullUB)
      vFatal("\n ERROR, Bounds anomaly in call to vSieve:"
             "\n LB==> %lu to %lu    UB==> %lu to %lu\n",
             static_cast<unsigned long>(ullLB), static_cast<unsigned long>(ulLB),
             static_cast<unsigned long>(ullUB), static_cast<unsigned long>(ulUB));

    // Entries up to k0 only add primes; from k0 on the table is complete as
    // soon as it holds ulN primes.  Until 4096 entries (8192 numbers) before
    // k0 at least eight primes always follow, since no gap between primes
    // below 2^32 exceeds 336.  The segment is sieved and collected a window
    // at a time, in the first ulWindow bytes of the array.
    const bool bHasK0 = ullK0 >= ullLB;
    const uint64_t ullAt = bHasK0 ? (ullK0 - ullLB) / 2 : 0;
    const uint64_t ullFastTo = ullAt > 4096 ? ullAt - 4096 : 0;
    while (seg.ulDone < seg.ulEntries) {
      const uint32_t ulFirst = seg.ulDone;
      const uint32_t ulLength = std::min(ulWindow, seg.ulEntries - ulFirst);
      vSieveNext(&seg, uchSieve, ulLength);
      const uint32_t ulBase = ulLB + 2 * ulFirst;
      uint32_t ulFrom = 0;
      if (bHasK0 && ullAt >= ulFirst) {
        // Up to and including k0, if it lies in this window.
        const uint32_t ulTo = static_cast<uint32_t>(
            std::min<uint64_t>(ulLength, ullAt - ulFirst + 1));
        const uint64_t ullFastHere = ullFastTo > ulFirst ? ullFastTo - ulFirst : 0;
        vCollect(uchSieve, 0, ulTo, ullFastHere, ulBase, ulPrime, &ulCount, UINT32_MAX);
        if (ullAt - ulFirst >= ulLength) continue;
        ulFrom = ulTo;
      }
      if (ulCount < ulN)
        vCollect(uchSieve, ulFrom, ulLength, ulLength, ulBase, ulPrime, &ulCount, ulN);
      if (ulCount >= ulN) {
        *pulN = ulCount;
        *pulMax = ulPrime[ulCount];
        std::free(uchSieve);
        return;
      }
    }
  }
}
