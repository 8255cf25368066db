// sieve/sieve_segment.cpp - vSieve: the sieve of Eratosthenes over one
// segment of odd numbers, one byte per odd number.
//
// A segment may be gigabytes long, so it is not struck prime by prime over
// its whole length.  It is sieved window by window (sieve_window.h), and
// each prime strikes the smallest piece of the window that it still strikes
// many times: the primes below 512 each block of 32 KiB, which stays in the
// level-1 cache; those below 8192 each span of eight blocks, in the level-2
// cache; the rest the whole window of 4 MiB.  Each prime carries the index
// of its next multiple from piece to piece and window to window, so the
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
#include "sieve/sieve_window.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

// Entries per level-1 block, and per span of blocks in the level-2 cache.
constexpr uint32_t kulBlock = 32768;
constexpr uint32_t kulSpan = 8 * kulBlock;
// Primes from kulSpanPrime on strike per span, from kulWindowPrime on per
// window.  Each visit of a prime to a piece costs about as much as a few
// dozen strikes (its loop set up and left, the last partial turn), so every
// prime makes whole turns of the wheel (15p entries each) in its piece: at
// least four in a block or a window, at least two in a span.  A larger
// piece would leave the cache that keeps the strikes cheap; the bounds are
// the fastest of those measured.
constexpr uint32_t kulSpanPrime = 512;
constexpr uint32_t kulWindowPrime = 8192;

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
inline void vStrike(unsigned char* uchSieve, SieveStriker& s, uint32_t ulStop) {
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
void vWheelStart(SieveStriker& s, uint32_t ulLB) {
  constexpr unsigned char kuchPosition[30] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3, 0,
                                             0, 0, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 7};
  uint64_t ullM = (ulLB + 2ull * s.ulNext) / s.ulDiv;
  while (ullM % 3 == 0 || ullM % 5 == 0) {
    ullM += 2;
    s.ulNext += s.ulDiv;
  }
  s.ulWheel = kuchPosition[ullM % 30];
}

// Offsets of the multiples of one turn from wheel position w on, in units
// of p: kTurn.uch[w][k] is the sum of the k gaps from position w on, and a
// whole turn from any position spans 15p entries.
struct WheelTurns {
  unsigned char uch[8][9];
};
constexpr WheelTurns kTurn = [] {
  WheelTurns t{};
  for (int w = 0; w < 8; ++w)
    for (int k = 1; k <= 8; ++k)
      t.uch[w][k] = static_cast<unsigned char>(t.uch[w][k - 1] + kulWheelGap[(w + k - 1) & 7]);
  return t;
}();

// Strikes by the wheel up to ulStop: whole turns of eight strikes from the
// current position, then the fewer than eight multiples left below ulStop.
// Those are struck without a branch on each: a multiple at or past ulStop
// strikes a dummy byte instead, and the count of real ones moves the wheel
// on.
inline void vStrikeWheel(unsigned char* uchSieve, SieveStriker& s, uint32_t ulStop) {
  const std::size_t p = s.ulDiv;
  const unsigned char* const uchTurn = kTurn.uch[s.ulWheel];
  // The offsets live in registers, so the eight stores of a turn do not
  // wait on each other.
  const std::size_t ofs[8] = {0,
                              uchTurn[1] * p,
                              uchTurn[2] * p,
                              uchTurn[3] * p,
                              uchTurn[4] * p,
                              uchTurn[5] * p,
                              uchTurn[6] * p,
                              uchTurn[7] * p};
  const std::size_t p15 = 15 * p;
  std::size_t i = s.ulNext;
  for (; i + ofs[7] < ulStop; i += p15) {
    unsigned char* const puch = uchSieve + i;
    puch[0] = 0;
    puch[ofs[1]] = 0;
    puch[ofs[2]] = 0;
    puch[ofs[3]] = 0;
    puch[ofs[4]] = 0;
    puch[ofs[5]] = 0;
    puch[ofs[6]] = 0;
    puch[ofs[7]] = 0;
  }
  unsigned char uchDummy;
  uint32_t ulCount = 0;
  for (int k = 0; k < 7; ++k) {
    const bool bIn = i + ofs[k] < ulStop;
    *(bIn ? uchSieve + (i + ofs[k]) : &uchDummy) = 0;
    ulCount += bIn;
  }
  s.ulNext = static_cast<uint32_t>(i + uchTurn[ulCount] * p);
  s.ulWheel = (s.ulWheel + ulCount) & 7;
}

}  // namespace

bool bSieveBegin(SieveSegment* pSeg, uint32_t* pulLB, uint32_t* pulUB,
                 const uint32_t* ulPrime) {
  if (*pulLB <= 2) *pulLB = 3;
  if (*pulUB < *pulLB) return false;
  if ((*pulLB & 1) == 0) ++*pulLB;
  if ((*pulUB & 1) == 0) --*pulUB;
  if (*pulUB < *pulLB) return false;

  const uint32_t ulLB = *pulLB;
  const uint32_t ulUB = *pulUB;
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

  pSeg->ulLB = ulLB;
  pSeg->ulUB = ulUB;
  pSeg->ulEntries = (ulUB - ulLB) / 2 + 1;  // up to 2^31 - 1
  pSeg->ulDone = 0;
  pSeg->bPreSieve =
      ulEnd - 2 >= kulPreSievedCount &&
      std::equal(kulPreSieved, kulPreSieved + kulPreSievedCount, ulPrime + 2);

  // The wheel skips the multiples p m with 3 | m or 5 | m, which the
  // patterns have struck; every prime it serves is above 47.
  for (std::vector<SieveStriker>& level : pSeg->striker) level.clear();
  for (uint32_t k = pSeg->bPreSieve ? 2 + kulPreSievedCount : 2; k < ulEnd; ++k) {
    SieveStriker s = {ulPrime[k], ulFirstMultiple(ulLB, ulPrime[k]), 0};
    if (pSeg->bPreSieve) vWheelStart(s, ulLB);
    pSeg->striker[s.ulDiv < kulSpanPrime ? 0 : s.ulDiv < kulWindowPrime ? 1 : 2].push_back(s);
  }
  return true;
}

namespace {

void vStrikeLevel(SieveSegment* pSeg, int iLevel, unsigned char* uchWindow, uint32_t ulStop) {
  if (pSeg->bPreSieve)
    for (SieveStriker& s : pSeg->striker[iLevel]) vStrikeWheel(uchWindow, s, ulStop);
  else
    for (SieveStriker& s : pSeg->striker[iLevel]) vStrike(uchWindow, s, ulStop);
}

}  // namespace

void vSieveNext(SieveSegment* pSeg, unsigned char* uchWindow, uint32_t ulLength) {
  const uint32_t ulFirst = pSeg->ulDone;
  for (uint32_t ulSpan = 0; ulSpan < ulLength; ulSpan += kulSpan) {
    const uint32_t ulSpanStop = ulLength - ulSpan > kulSpan ? ulSpan + kulSpan : ulLength;
    for (uint32_t ulStart = ulSpan; ulStart < ulSpanStop; ulStart += kulBlock) {
      const uint32_t ulStop = ulSpanStop - ulStart > kulBlock ? ulStart + kulBlock : ulSpanStop;
      if (pSeg->bPreSieve)
        vPreSieve(uchWindow, ulStart, ulStop, (pSeg->ulLB - 1) / 2 + ulFirst);
      else
        std::memset(uchWindow + ulStart, 1, ulStop - ulStart);
      vStrikeLevel(pSeg, 0, uchWindow, ulStop);
    }
    vStrikeLevel(pSeg, 1, uchWindow, ulSpanStop);
  }
  vStrikeLevel(pSeg, 2, uchWindow, ulLength);

  // The patterns struck the pre-sieved primes too; those in this window
  // are put back.
  if (pSeg->bPreSieve)
    for (uint32_t ulP : kulPreSieved)
      if (pSeg->ulLB <= ulP && ulP <= pSeg->ulUB) {
        const uint32_t ulIndex = (ulP - pSeg->ulLB) / 2;
        if (ulFirst <= ulIndex && ulIndex - ulFirst < ulLength) uchWindow[ulIndex - ulFirst] = 1;
      }

  // Every striker now points at or past the window's end; count on from
  // the next window's start.
  for (std::vector<SieveStriker>& level : pSeg->striker)
    for (SieveStriker& s : level) s.ulNext -= ulLength;
  pSeg->ulDone += ulLength;
}

void vSieve(unsigned char* uchSieve, uint32_t* pulLB, uint32_t* pulUB,
            const uint32_t* ulPrime) {
  SieveSegment seg;
  if (!bSieveBegin(&seg, pulLB, pulUB, ulPrime)) return;
  while (seg.ulDone < seg.ulEntries) {
    const uint32_t ulLeft = seg.ulEntries - seg.ulDone;
    vSieveNext(&seg, uchSieve + seg.ulDone, ulLeft < kulSieveWindow ? ulLeft : kulSieveWindow);
  }
}
