// sieve/segmented_sieve.cpp - vGenPrimesSieve: prime tables up to all primes
// below 2^32 by a segmented sieve of Eratosthenes.
//
// Trial division first gives the primes up to a little beyond the square root
// of the first segment's end; each segment is then sieved with the primes
// the table already holds and its primes are appended to the table.  The
// sieve array is sized by the memory the system reports, so on a large
// machine all of 2^32 is one segment.
#include "sieve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "numerics.h"
#include "sieve/limits.h"
#include "sieve/memory.h"
#include "util/fatal.h"

namespace {

// The smallest sieve array taken, in bytes.
constexpr uint32_t kulMinSieve = 32000;

// Gathers sieve entries i .. i + 63 (each 0 or 1) into the bits of a mask,
// and counts them into *pulOnes.  Eight entries read as a word gather into a
// byte by one multiplication: the term of entry k times 2^(7-j) lands in the
// top byte exactly when k + j = 7, at bit 56 + k, and no two terms share a
// bit.  The eight words summed bytewise hold at most 8 per byte, and one more
// multiplication adds those bytes up in the top byte.
inline uint64_t ullMask64(const unsigned char* uchSieve, uint32_t i, uint32_t* pulOnes) {
  uint64_t ullMask = 0;
  uint64_t ullSum = 0;
  for (int q = 0; q < 8; ++q) {
    uint64_t ullWord;
    std::memcpy(&ullWord, uchSieve + i + 8 * q, 8);
    ullSum += ullWord;
    ullMask |= ((ullWord * 0x0102040810204080ull) >> 56) << (8 * q);
  }
  *pulOnes = static_cast<uint32_t>((ullSum * 0x0101010101010101ull) >> 56);
  return ullMask;
}

// Appends the primes among sieve entries [ulFrom, ulTo) to the table (entry
// i stands for ulLB + 2i), stopping as soon as the count reaches ulLimit.
//
// Below ulFastTo, and while the count stays 64 below ulLimit, the primes of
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
    vSieve(uchSieve, &ulLB, &ulUB, ulPrime);
    if (ulLB != ullLB || ulUB != ullUB)
      vFatal("\n ERROR, Bounds anomaly in call to vSieve:"
             "\n LB==> %lu to %lu    UB==> %lu to %lu\n",
             static_cast<unsigned long>(ullLB), static_cast<unsigned long>(ulLB),
             static_cast<unsigned long>(ullUB), static_cast<unsigned long>(ulUB));

    // Entries up to k0 only add primes; from k0 on the table is complete as
    // soon as it holds ulN primes.  Until 4096 entries (8192 numbers) before
    // k0 at least eight primes always follow, since no gap between primes
    // below 2^32 exceeds 336.
    const uint32_t ulEntries = static_cast<uint32_t>((ullUB - ullLB) / 2 + 1);
    uint32_t ulFrom = 0;
    if (ullK0 >= ullLB) {
      const uint64_t ullAt = (ullK0 - ullLB) / 2;
      const uint64_t ullFastTo = ullAt > 4096 ? ullAt - 4096 : 0;
      if (ullAt >= ulEntries) {
        vCollect(uchSieve, 0, ulEntries, ullFastTo, ulLB, ulPrime, &ulCount, UINT32_MAX);
        continue;
      }
      const uint32_t ulAt = static_cast<uint32_t>(ullAt);
      vCollect(uchSieve, 0, ulAt + 1, ullFastTo, ulLB, ulPrime, &ulCount, UINT32_MAX);
      ulFrom = ulAt + 1;
    }
    if (ulCount < ulN)
      vCollect(uchSieve, ulFrom, ulEntries, ulEntries, ulLB, ulPrime, &ulCount, ulN);
    if (ulCount >= ulN) {
      *pulN = ulCount;
      *pulMax = ulPrime[ulCount];
      std::free(uchSieve);
      return;
    }
  }
}
