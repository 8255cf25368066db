// sieve/sieve_segment.cpp - vSieve: the sieve of Eratosthenes over one
// segment of odd numbers, one byte per odd number.
//
// A segment may be gigabytes long, so it is not struck prime by prime over
// its whole length.  It is sieved in blocks of 32 KiB that stay in the
// level-1 data cache while every small prime strikes its multiples in them;
// the larger primes, which strike a block only a few times, strike per group
// of 32 blocks (1 MiB) while the group is still in the outer caches.  Each
// prime carries the index of its next multiple from block to block, so the
// entries struck are exactly those of striking the whole segment at once.
//
// Two savings that leave the result unchanged:
// - The densest strikes, those of the odd primes up to 47, are not made:
//   the pattern they leave repeats with period p for each prime, so a block
//   starts as the AND of four short periodic patterns (3*5*7*11*13, 17*19*23,
//   29*31*37 and 41*43*47 odd numbers long) instead of all ones, and those
//   primes themselves are put back.
// - With 3 and 5 struck that way, the other primes p strike only p m for m
//   prime to 30 (a wheel): p m with 3 | m or 5 | m is 0 already.
// Both are used only when the table starts with the primes 3 to 47 and all
// of them sieve the segment; otherwise every prime strikes every odd
// multiple.
#include "sieve.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "numerics.h"
#include "util/fatal.h"

namespace {

// Entries per level-1 block, and per group of blocks.
constexpr uint32_t kulBlock = 32768;
constexpr uint32_t kulGroup = 32 * kulBlock;
// Primes from here on strike per group; below it they strike a block at
// least eight times.
constexpr uint32_t kulGroupPrime = kulBlock / 8;
// Below this a prime strikes a block often enough that whole turns of the
// wheel dominate; between it and kulGroupPrime the wheel's partial turns at
// each block's ends cost more than the strikes it saves.
constexpr uint32_t kulBlockWheelPrime = 512;

// The primes whose strikes the patterns stand for, in table order, and the
// patterns' periods in odd numbers: pattern q holds the primes that divide
// its period.
constexpr uint32_t kulPreSieved[] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47};
constexpr uint32_t kulPreSievedCount = sizeof kulPreSieved / sizeof kulPreSieved[0];
constexpr uint32_t kulPeriods[4] = {3 * 5 * 7 * 11 * 13, 17 * 19 * 23, 29 * 31 * 37,
                                    41 * 43 * 47};

// Pattern q: entry j is 1 when the odd number 2j + 1 has none of pattern q's
// primes as a factor, the primes themselves included.  One block beyond the
// period lets any block read a pattern in one piece.  Built on first use and
// kept for the process.
struct PrePatterns {
  std::vector<unsigned char> uchPattern[4];
  PrePatterns() {
    for (int q = 0; q < 4; ++q) {
      std::vector<unsigned char>& pat = uchPattern[q];
      pat.assign(kulPeriods[q] + kulBlock, 1);
      for (uint32_t ulP : kulPreSieved)
        if (kulPeriods[q] % ulP == 0)
          for (std::size_t j = ulP / 2; j < pat.size(); j += ulP) pat[j] = 0;  // 2j+1 = p, 3p, ...
    }
  }
};

const PrePatterns& prePatterns() {
  static const PrePatterns s_patterns;
  return s_patterns;
}

// Sets the entries [ulStart, ulStop) to the AND of the four patterns; entry
// i stands for the odd number 2(i + ullHalf) + 1.
void vPreSieve(unsigned char* uchSieve, uint32_t ulStart, uint32_t ulStop,
               uint64_t ullHalf) {
  const PrePatterns& pre = prePatterns();
  const unsigned char* uchQ[4];
  for (int q = 0; q < 4; ++q)
    uchQ[q] = pre.uchPattern[q].data() + (ulStart + ullHalf) % kulPeriods[q];
  unsigned char* uchOut = uchSieve + ulStart;
  const uint32_t ulLength = ulStop - ulStart;
  for (uint32_t i = 0; i < ulLength; ++i)
    uchOut[i] = uchQ[0][i] & uchQ[1][i] & uchQ[2][i] & uchQ[3][i];
}

// A sieving prime and the index of its next multiple; ulWheel is the wheel
// position of that multiple when the prime strikes by the wheel.
struct Striker {
  uint32_t ulDiv;
  uint32_t ulNext;
  uint32_t ulWheel;
};

// Index of the first odd multiple of ulDiv that is at least ulLB (ulLB odd),
// skipping ulDiv itself so that a segment reaching down to a sieving prime
// keeps it.
uint32_t ulFirstMultiple(uint32_t ulLB, uint32_t ulDiv) {
  const uint32_t ulM = ulLB % ulDiv;
  uint32_t ulIndex;
  if (ulM == 0)
    ulIndex = 0;
  else if (ulM & 1)
    ulIndex = (ulDiv - ulM) / 2;
  else
    ulIndex = (2 * ulDiv - ulM) / 2;
  if (ulLB <= ulDiv) ulIndex += ulDiv;
  return ulIndex;
}

// Strikes every ulDiv-th entry from s.ulNext up to (not including) ulStop
// and leaves s.ulNext at the next multiple.  Four strikes per round keep the
// stores independent of the loop test.
inline void vStrike(unsigned char* uchSieve, Striker& s, uint32_t ulStop) {
  const uint32_t ulDiv = s.ulDiv;
  uint32_t i = s.ulNext;
  if (ulStop > 3 * ulDiv) {
    const uint32_t ulLimit = ulStop - 3 * ulDiv;
    for (; i < ulLimit; i += 4 * ulDiv) {
      uchSieve[i] = 0;
      uchSieve[i + ulDiv] = 0;
      uchSieve[i + 2 * ulDiv] = 0;
      uchSieve[i + 3 * ulDiv] = 0;
    }
  }
  for (; i < ulStop; i += ulDiv) uchSieve[i] = 0;
  s.ulNext = i;
}

// The wheel: the odd residues 1, 7, 11, 13, 17, 19, 23, 29 (mod 30) are 6, 4,
// 2, 4, 2, 4, 6, 2 apart, so from one multiple p m with m prime to 30 to the
// next the index grows by p times these gaps halved.  Position w means that
// the next multiple has the w-th residue; a whole turn spans 15p entries.
constexpr uint32_t kulWheelGap[8] = {3, 2, 1, 2, 1, 2, 3, 1};

// Moves s from its first odd multiple p m (m odd) on to the first p m' with
// m' >= m prime to 30, and sets its wheel position.
void vWheelStart(Striker& s, uint32_t ulLB) {
  constexpr unsigned char kuchPosition[30] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3, 0,
                                             0, 0, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 7};
  uint64_t ullM = (ulLB + 2ull * s.ulNext) / s.ulDiv;
  while (ullM % 3 == 0 || ullM % 5 == 0) {
    ullM += 2;
    s.ulNext += s.ulDiv;
  }
  s.ulWheel = kuchPosition[ullM % 30];
}

// Strikes by the wheel up to ulStop: single steps to the end of the current
// turn, whole turns of eight strikes, single steps for the rest.
inline void vStrikeWheel(unsigned char* uchSieve, Striker& s, uint32_t ulStop) {
  const uint32_t ulDiv = s.ulDiv;
  uint32_t i = s.ulNext;
  uint32_t w = s.ulWheel;
  for (; w != 0 && i < ulStop; w = (w + 1) & 7) {
    uchSieve[i] = 0;
    i += kulWheelGap[w] * ulDiv;
  }
  if (w == 0) {
    if (ulStop > 14 * ulDiv) {
      const uint32_t ulLimit = ulStop - 14 * ulDiv;
      for (; i < ulLimit; i += 15 * ulDiv) {
        uchSieve[i] = 0;
        uchSieve[i + 3 * ulDiv] = 0;
        uchSieve[i + 5 * ulDiv] = 0;
        uchSieve[i + 6 * ulDiv] = 0;
        uchSieve[i + 8 * ulDiv] = 0;
        uchSieve[i + 9 * ulDiv] = 0;
        uchSieve[i + 11 * ulDiv] = 0;
        uchSieve[i + 14 * ulDiv] = 0;
      }
    }
    // Less than a whole turn is left, so w stays below 8.
    for (; i < ulStop; ++w) {
      uchSieve[i] = 0;
      i += kulWheelGap[w] * ulDiv;
    }
  }
  s.ulNext = i;
  s.ulWheel = w;
}

}  // namespace

void vSieve(unsigned char* uchSieve, uint32_t* pulLB, uint32_t* pulUB,
            const uint32_t* ulPrime) {
  if (*pulLB <= 2) *pulLB = 3;
  if (*pulUB < *pulLB) return;
  if ((*pulLB & 1) == 0) ++*pulLB;
  if ((*pulUB & 1) == 0) --*pulUB;
  if (*pulUB < *pulLB) return;

  const uint32_t ulLB = *pulLB;
  const uint32_t ulUB = *pulUB;
  const uint64_t ullEntries = (ulUB - ulLB) / 2 + 1;  // up to 2^31
  // Composites up to ulUB have a prime factor at most floor(sqrt(ulUB)) <=
  // 65535; ulUB + 0.5 is never a square, so the root is safe to truncate.
  const uint32_t ulRoot =
      static_cast<uint32_t>(__SQRTL(static_cast<long double>(ulUB) + 0.5L));

  // The sieving primes run from entry 2 (the prime 3) to the entry before
  // the first prime above the root, which the table must reach.
  uint32_t ulEnd = 2;
  for (;; ++ulEnd) {
    const uint32_t ulDiv = ulPrime[ulEnd];
    if (ulDiv == 0)
      vFatal("\n ERROR: ulDiv=0 in vSieve for ul=%lu"
             "\n        *ulLB=%lu  *ulUB=%lu\n"
             "\n        ulPrime[%lu]=%lu\n",
             static_cast<unsigned long>(ulEnd), static_cast<unsigned long>(ulLB),
             static_cast<unsigned long>(ulUB), static_cast<unsigned long>(ulEnd - 1),
             static_cast<unsigned long>(ulPrime[ulEnd - 1]));
    if (ulDiv > ulRoot) break;
  }

  const bool bPreSieve =
      ulEnd - 2 >= kulPreSievedCount &&
      std::equal(kulPreSieved, kulPreSieved + kulPreSievedCount, ulPrime + 2);

  // The other sieving primes by how they strike: per block or per group, by
  // the wheel or every odd multiple.  The wheel needs 3 and 5 pre-sieved and
  // a prime above 5 (whose skipped multiples are then never 3 or 5 itself).
  std::vector<Striker> blockWheel, blockPlain, groupWheel, groupPlain;
  for (uint32_t k = bPreSieve ? 2 + kulPreSievedCount : 2; k < ulEnd; ++k) {
    Striker s = {ulPrime[k], ulFirstMultiple(ulLB, ulPrime[k]), 0};
    const bool bGroup = s.ulDiv >= kulGroupPrime;
    const bool bWheel =
        bPreSieve && s.ulDiv > 5 && (bGroup || s.ulDiv < kulBlockWheelPrime);
    if (bWheel) vWheelStart(s, ulLB);
    (bGroup ? (bWheel ? groupWheel : groupPlain) : (bWheel ? blockWheel : blockPlain))
        .push_back(s);
  }

  // Entry i stands for ulLB + 2i = 2(i + ullHalf) + 1.
  const uint64_t ullHalf = (ulLB - 1) / 2;
  for (uint64_t ullGroup = 0; ullGroup < ullEntries; ullGroup += kulGroup) {
    const uint32_t ulGroupStop =
        static_cast<uint32_t>(std::min<uint64_t>(ullEntries, ullGroup + kulGroup));
    for (uint32_t ulStart = static_cast<uint32_t>(ullGroup); ulStart < ulGroupStop;
         ulStart += kulBlock) {
      const uint32_t ulStop = std::min(ulGroupStop, ulStart + kulBlock);
      if (bPreSieve) {
        vPreSieve(uchSieve, ulStart, ulStop, ullHalf);
        if (ulStart == 0)
          for (uint32_t ulP : kulPreSieved)
            if (ulLB <= ulP && ulP <= ulUB) uchSieve[(ulP - ulLB) / 2] = 1;
      } else {
        std::memset(uchSieve + ulStart, 1, ulStop - ulStart);
      }
      for (Striker& s : blockWheel) vStrikeWheel(uchSieve, s, ulStop);
      for (Striker& s : blockPlain) vStrike(uchSieve, s, ulStop);
    }
    for (Striker& s : groupWheel) vStrikeWheel(uchSieve, s, ulGroupStop);
    for (Striker& s : groupPlain) vStrike(uchSieve, s, ulGroupStop);
  }
}
