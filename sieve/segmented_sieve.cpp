// sieve/segmented_sieve.cpp - vGenPrimesSieve: prime tables up to all primes
// below 2^32 by a segmented sieve of Eratosthenes.
//
// Trial division first gives the primes up to a little beyond the square root
// of twice the array's size; then the numbers prime to 30 are sieved one
// bit each (wheel_sieve.h), window after window from 0 on, with the primes
// the table already holds, and each window's primes are appended to the
// table while the window is still in the cache.  The sieve array is sized by
// the memory the system reports, as a byte per odd number of the range
// would need; a window takes at most its first 512 KiB, so the rest, taken
// as sized, is never touched (so never backed by physical pages), and less
// memory means smaller windows, not a different table.
#include "sieve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "numerics.h"
#include "sieve/limits.h"
#include "sieve/memory_seam.h"
#include "sieve/wheel_sieve.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

using quorvel::kLargestPrime32;
using quorvel::kPrimeCount32;

// The smallest sieve array taken, in bytes.
constexpr uint32_t kMinSieve = 32000;
// Bytes that hold every number below 2^32: ceil(2^32 / 30).
constexpr uint64_t kBytes32 = (4294967296ull + 29) / 30;

// Bit t of a 64-bit word of the sieve stands for the word's first number
// plus kBitValue.ul[t].
struct BitValues {
  uint32_t ul[64];
};
constexpr BitValues kBitValue = [] {
  BitValues v{};
  for (int t = 0; t < 64; ++t) v.ul[t] = 30 * (t / 8) + quorvel::kWheelResidue[t % 8];
  return v;
}();

// The primes of one byte of the sieve: for each value of the byte, the
// offsets of its set bits' numbers from the byte's first number, padded to
// eight, and how many there are.
struct ByteOffsets {
  alignas(16) uint32_t ul[256][8];
  unsigned char uchCount[256];
};
constexpr ByteOffsets kByteOffset = [] {
  ByteOffsets o{};
  for (int iByte = 0; iByte < 256; ++iByte)
    for (int k = 0; k < 8; ++k)
      if (iByte >> k & 1) o.ul[iByte][o.uchCount[iByte]++] = quorvel::kWheelResidue[k];
  return o;
}();

// Appends the primes of a window of ulBytes bytes whose first byte is
// ullFirst (the number 30 ullFirst) to the table, and returns true once the
// table is complete: every prime up to ulMax stored and at least ulN of them,
// with no prime beyond both.
//
// A word of 64 bits whose primes are certainly all stored, because it ends
// 4096 or more below ulMax or because the count stays 72 below ulN, is
// written eight table slots per byte without testing each bit; the slots
// past a byte's primes are scratch, written again by the next byte or by
// the eight or more primes that follow (no gap between primes below 2^32
// exceeds 336).
bool bCollect(unsigned char* puchWindow, uint32_t ulBytes, uint64_t ullFirst,
              uint32_t ulMax, uint32_t ulN, uint32_t* ulPrime, uint32_t* pulCount) {
  constexpr uint32_t kGuard = 4096;
  const uint32_t ulWords = (ulBytes + 7) / 8;
  std::memset(puchWindow + ulBytes, 0, 8 * ulWords - ulBytes);
  uint32_t ulCount = *pulCount;
  for (uint32_t w = 0; w < ulWords; ++w) {
    uint64_t ullMask;
    std::memcpy(&ullMask, puchWindow + 8 * w, 8);
    const uint64_t ullBase = 30 * (ullFirst + 8 * w);
    if (ullBase + 240 + kGuard <= ulMax || ulCount + 72 <= ulN) {
      // Each byte writes eight slots from the next free one, its primes
      // first; the count, not a test on each bit, moves the next byte on.
      uint32_t* pulOut = ulPrime + ulCount + 1;
      __m128i vBase = _mm_set1_epi32(static_cast<int>(ullBase));
      for (int b = 0; b < 8; ++b) {
        const unsigned char uch = puchWindow[8 * w + b];
        const __m128i* pvOffset = reinterpret_cast<const __m128i*>(kByteOffset.ul[uch]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pulOut), _mm_add_epi32(vBase, pvOffset[0]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pulOut + 4),
                         _mm_add_epi32(vBase, pvOffset[1]));
        pulOut += kByteOffset.uchCount[uch];
        vBase = _mm_add_epi32(vBase, _mm_set1_epi32(30));
      }
      ulCount = static_cast<uint32_t>(pulOut - ulPrime) - 1;
      continue;
    }
    for (; ullMask != 0; ullMask &= ullMask - 1) {
      const uint64_t ullP = ullBase + kBitValue.ul[__builtin_ctzll(ullMask)];
      if (ullP > ulMax && ulCount >= ulN) {
        *pulCount = ulCount;
        return true;
      }
      ulPrime[++ulCount] = static_cast<uint32_t>(ullP);
    }
  }
  *pulCount = ulCount;
  return 30 * (ullFirst + ulBytes) > ulMax && ulCount >= ulN;
}

}  // namespace

void vGenPrimesSieve(uint32_t* ulPrime, uint32_t* pulN, uint32_t* pulMax) {
  uint32_t ulN = *pulN;
  uint32_t ulMax = *pulMax;
  if (ulMax > kLargestPrime32) ulMax = kLargestPrime32;
  if (ulN > kPrimeCount32) ulN = kPrimeCount32;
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
  if (ulSize < kMinSieve) ulSize = kMinSieve;

  unsigned char* puchSieve;
  while ((puchSieve = static_cast<unsigned char*>(quorvel::pvSieveAlloc(ulSize))) == nullptr) {
    if (ulSize / 2 < kMinSieve)
      vFatal("\n ERROR: uchSieve malloc failed in vGenPrimesSieve.\n");
    ulSize /= 2;
  }

  // First phase: the primes up to sqrt(2 size + 3) and 1442 beyond, as many
  // as a byte per odd number of [3, 2 size + 1] would need, which the sieve
  // then takes as its first sieving primes.
  uint32_t ulM0 = static_cast<uint32_t>(
                      std::ceil(__SQRTL(2.0L * ulSize + 3))) + 1442;
  if (ulM0 & 1) ++ulM0;
  uint32_t ulCount1 = 0;
  uint32_t ulLargest1 = ulM0;
  vGenPrimesDiv(ulPrime, &ulCount1, &ulLargest1);
  if (ulCount1 >= ulN && ulLargest1 >= ulMax) {
    *pulN = ulCount1;
    *pulMax = ulLargest1;
    std::free(puchSieve);
    return;
  }

  // Second phase: windows from 0 on.  The primes are written again from
  // entry 2 in the same order, so between windows the table's entries up to
  // the larger of the two counts are all primes in order (the scratch slots
  // past the count lie beyond the first-phase primes: the first window, of
  // 960000 numbers or more, passes m0 <= 66980).  A window is sieved only up
  // to the square of the largest of them, so that it has every prime it
  // needs.
  const uint32_t ulWindow = std::min(quorvel::kWheelWindow, ulSize / 8 * 8);
  quorvel::WheelSieve sieve;
  quorvel::vWheelBegin(&sieve, 0);
  ulPrime[2] = 3;
  ulPrime[3] = 5;
  uint32_t ulCount = 3;
  uint32_t ulSieving = 2;
  while (ulPrime[ulSieving] <= quorvel::kLargestPreSieved) ++ulSieving;
  for (;;) {
    const uint64_t ullFirst = sieve.ullNext;
    const uint64_t ullLargest = ulPrime[std::max(ulCount, ulCount1)];
    const uint64_t ullEnd =
        std::min({ullFirst + ulWindow, ullLargest * ullLargest / 30, kBytes32});
    for (; ulSieving <= std::max(ulCount, ulCount1) &&
           static_cast<uint64_t>(ulPrime[ulSieving]) * ulPrime[ulSieving] < 30 * ullEnd;
         ++ulSieving)
      quorvel::vWheelAddPrime(&sieve, ulPrime[ulSieving]);
    const uint32_t ulBytes = static_cast<uint32_t>(ullEnd - ullFirst);
    quorvel::vWheelNext(&sieve, puchSieve, ulBytes);
    if (bCollect(puchSieve, ulBytes, ullFirst, ulMax, ulN, ulPrime, &ulCount)) {
      *pulN = ulCount;
      *pulMax = ulPrime[ulCount];
      std::free(puchSieve);
      return;
    }
  }
}
