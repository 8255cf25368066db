// sieve/sieve_segment.cpp - vSieve: the sieve of Eratosthenes over one
// segment of odd numbers, one byte per odd number.
//
// A segment may be gigabytes long, so it is not struck prime by prime over
// its whole length.  It is sieved window by window (4 MiB of entries,
// sieve_seam.h), and each prime strikes the smallest piece of the window that it still strikes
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
#include "sieve/sieve_seam.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

using quorvel::kSieveWindow;

// Blocks, spans, window.
constexpr int kLevels = 3;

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
  std::vector<SieveStriker> vecStriker[kLevels];
};

// Entries per level-1 block, and per span of blocks in the level-2 cache.
constexpr uint32_t kBlock = 32768;
constexpr uint32_t kSpan = 8 * kBlock;
// Primes from kSpanPrime on strike per span, from kWindowPrime on per
// window.  Each visit of a prime to a piece costs about as much as a few
// dozen strikes (its loop set up and left, the last partial turn), so every
// prime makes whole turns of the wheel (15p entries each) in its piece: at
// least four in a block or a window, at least two in a span.  A larger
// piece would leave the cache that keeps the strikes cheap; the bounds are
// the fastest of those measured.
constexpr uint32_t kSpanPrime = 512;
constexpr uint32_t kWindowPrime = 8192;

// The primes whose strikes the patterns stand for, in table order, and the
// patterns' periods in odd numbers: pattern q holds the primes that divide
// its period.
constexpr uint32_t kPreSieved[] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47};
constexpr uint32_t kPreSievedCount = sizeof kPreSieved / sizeof kPreSieved[0];
constexpr uint32_t kPeriods[4] = {3 * 5 * 7 * 11 * 13, 17 * 19 * 23, 29 * 31 * 37,
                                  41 * 43 * 47};

// Pattern q: entry j is 1 when the odd number 2j + 1 has none of pattern q's
// primes as a factor, the primes themselves included.  One block beyond the
// period lets any block read a pattern in one piece.  Built on first use and
// kept for the process.
struct PrePatterns {
  std::vector<unsigned char> vecUchPattern[4];
  PrePatterns() {
    for (int q = 0; q < 4; ++q) {
      std::vector<unsigned char>& vecUchPat = vecUchPattern[q];
      vecUchPat.assign(kPeriods[q] + kBlock, 1);
      for (uint32_t ulP : kPreSieved)
        if (kPeriods[q] % ulP == 0)
          // 2j + 1 = p, 3p, ...
          for (std::size_t j = ulP / 2; j < vecUchPat.size(); j += ulP) vecUchPat[j] = 0;
    }
  }
};

const PrePatterns& prePatterns() {
  static const PrePatterns s_patterns;
  return s_patterns;
}

// Sets the entries [ulStart, ulStop) to the AND of the four patterns; entry
// i stands for the odd number 2(i + ullHalf) + 1.
void vPreSieve(unsigned char* puchSieve, uint32_t ulStart, uint32_t ulStop,
               uint64_t ullHalf) {
  const PrePatterns& pre = prePatterns();
  const unsigned char* puchQ[4];
  for (int q = 0; q < 4; ++q)
    puchQ[q] = pre.vecUchPattern[q].data() + (ulStart + ullHalf) % kPeriods[q];
  unsigned char* puchOut = puchSieve + ulStart;
  const uint32_t ulLength = ulStop - ulStart;
  for (uint32_t i = 0; i < ulLength; ++i)
    puchOut[i] = puchQ[0][i] & puchQ[1][i] & puchQ[2][i] & puchQ[3][i];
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
inline void vStrike(unsigned char* puchSieve, SieveStriker& s, uint32_t ulStop) {
  const uint32_t ulDiv = s.ulDiv;
  uint32_t i = s.ulNext;
  if (ulStop > 3 * ulDiv) {
    const uint32_t ulLimit = ulStop - 3 * ulDiv;
    for (; i < ulLimit; i += 4 * ulDiv) {
      puchSieve[i] = 0;
      puchSieve[i + ulDiv] = 0;
      puchSieve[i + 2 * ulDiv] = 0;
      puchSieve[i + 3 * ulDiv] = 0;
    }
  }
  for (; i < ulStop; i += ulDiv) puchSieve[i] = 0;
  s.ulNext = i;
}

// The wheel: the odd residues 1, 7, 11, 13, 17, 19, 23, 29 (mod 30) are 6, 4,
// 2, 4, 2, 4, 6, 2 apart, so from one multiple p m with m prime to 30 to the
// next the index grows by p times these gaps halved.  Position w means that
// the next multiple has the w-th residue; a whole turn spans 15p entries.
constexpr uint32_t kWheelGap[8] = {3, 2, 1, 2, 1, 2, 3, 1};

// Moves s from its first odd multiple p m (m odd) on to the first p m' with
// m' >= m prime to 30, and sets its wheel position.
void vWheelStart(SieveStriker& s, uint32_t ulLB) {
  constexpr unsigned char kPosition[30] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3, 0,
                                             0, 0, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 7};
  uint64_t ullM = (ulLB + 2ull * s.ulNext) / s.ulDiv;
  while (ullM % 3 == 0 || ullM % 5 == 0) {
    ullM += 2;
    s.ulNext += s.ulDiv;
  }
  s.ulWheel = kPosition[ullM % 30];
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
      t.uch[w][k] = static_cast<unsigned char>(t.uch[w][k - 1] + kWheelGap[(w + k - 1) & 7]);
  return t;
}();

// Strikes by the wheel up to ulStop: whole turns of eight strikes from the
// current position, then the fewer than eight multiples left below ulStop.
// Those are struck without a branch on each: a multiple at or past ulStop
// strikes a dummy byte instead, and the count of real ones moves the wheel
// on.
inline void vStrikeWheel(unsigned char* puchSieve, SieveStriker& s, uint32_t ulStop) {
  const std::size_t nP = s.ulDiv;
  const unsigned char* const puchTurn = kTurn.uch[s.ulWheel];
  // The offsets live in registers, so the eight stores of a turn do not
  // wait on each other.
  const std::size_t nOfs[8] = {0,
                              puchTurn[1] * nP,
                              puchTurn[2] * nP,
                              puchTurn[3] * nP,
                              puchTurn[4] * nP,
                              puchTurn[5] * nP,
                              puchTurn[6] * nP,
                              puchTurn[7] * nP};
  const std::size_t nTurn = 15 * nP;
  std::size_t i = s.ulNext;
  for (; i + nOfs[7] < ulStop; i += nTurn) {
    unsigned char* const puch = puchSieve + i;
    puch[0] = 0;
    puch[nOfs[1]] = 0;
    puch[nOfs[2]] = 0;
    puch[nOfs[3]] = 0;
    puch[nOfs[4]] = 0;
    puch[nOfs[5]] = 0;
    puch[nOfs[6]] = 0;
    puch[nOfs[7]] = 0;
  }
  unsigned char uchDummy;
  uint32_t ulCount = 0;
  for (int k = 0; k < 7; ++k) {
    const bool bIn = i + nOfs[k] < ulStop;
    *(bIn ? puchSieve + (i + nOfs[k]) : &uchDummy) = 0;
    ulCount += bIn;
  }
  s.ulNext = static_cast<uint32_t>(i + puchTurn[ulCount] * nP);
  s.ulWheel = (s.ulWheel + ulCount) & 7;
}

// Adjusts *pulLB and *pulUB as vSieve does and returns false when the range
// is then empty.  Otherwise takes the sieving primes from ulPrime (fatal,
// with vSieve's message, when the table ends before a prime above the
// root) and sets *pSeg up to sieve from entry 0.  ulPrime is not read
// afterwards.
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
      ulEnd - 2 >= kPreSievedCount &&
      std::equal(kPreSieved, kPreSieved + kPreSievedCount, ulPrime + 2);

  // The wheel skips the multiples p m with 3 | m or 5 | m, which the
  // patterns have struck; every prime it serves is above 47.
  for (std::vector<SieveStriker>& level : pSeg->vecStriker) level.clear();
  for (uint32_t k = pSeg->bPreSieve ? 2 + kPreSievedCount : 2; k < ulEnd; ++k) {
    SieveStriker s = {ulPrime[k], ulFirstMultiple(ulLB, ulPrime[k]), 0};
    if (pSeg->bPreSieve) vWheelStart(s, ulLB);
    pSeg->vecStriker[s.ulDiv < kSpanPrime ? 0 : s.ulDiv < kWindowPrime ? 1 : 2].push_back(s);
  }
  return true;
}

void vStrikeLevel(SieveSegment* pSeg, int iLevel, unsigned char* puchWindow, uint32_t ulStop) {
  if (pSeg->bPreSieve)
    for (SieveStriker& s : pSeg->vecStriker[iLevel]) vStrikeWheel(puchWindow, s, ulStop);
  else
    for (SieveStriker& s : pSeg->vecStriker[iLevel]) vStrike(puchWindow, s, ulStop);
}

// Sieves the next ulLength entries of the segment (at least 1, at most what
// is left) into ppuchWindow[0 .. ulLength - 1], 1 for a prime, 0 for a
// composite.
void vSieveNext(SieveSegment* pSeg, unsigned char* puchWindow, uint32_t ulLength) {
  const uint32_t ulFirst = pSeg->ulDone;
  for (uint32_t ulSpan = 0; ulSpan < ulLength; ulSpan += kSpan) {
    const uint32_t ulSpanStop = ulLength - ulSpan > kSpan ? ulSpan + kSpan : ulLength;
    for (uint32_t ulStart = ulSpan; ulStart < ulSpanStop; ulStart += kBlock) {
      const uint32_t ulStop = ulSpanStop - ulStart > kBlock ? ulStart + kBlock : ulSpanStop;
      if (pSeg->bPreSieve)
        vPreSieve(puchWindow, ulStart, ulStop, (pSeg->ulLB - 1) / 2 + ulFirst);
      else
        std::memset(puchWindow + ulStart, 1, ulStop - ulStart);
      vStrikeLevel(pSeg, 0, puchWindow, ulStop);
    }
    vStrikeLevel(pSeg, 1, puchWindow, ulSpanStop);
  }
  vStrikeLevel(pSeg, 2, puchWindow, ulLength);

  // The patterns struck the pre-sieved primes too; those in this window
  // are put back.
  if (pSeg->bPreSieve)
    for (uint32_t ulP : kPreSieved)
      if (pSeg->ulLB <= ulP && ulP <= pSeg->ulUB) {
        const uint32_t ulIndex = (ulP - pSeg->ulLB) / 2;
        if (ulFirst <= ulIndex && ulIndex - ulFirst < ulLength) puchWindow[ulIndex - ulFirst] = 1;
      }

  // Every striker now points at or past the window's end; count on from
  // the next window's start.
  for (std::vector<SieveStriker>& level : pSeg->vecStriker)
    for (SieveStriker& s : level) s.ulNext -= ulLength;
  pSeg->ulDone += ulLength;
}

}  // namespace

void vSieve(unsigned char* uchSieve, uint32_t* pulLB, uint32_t* pulUB,
            const uint32_t* ulPrime) {
  SieveSegment seg;
  if (!bSieveBegin(&seg, pulLB, pulUB, ulPrime)) return;
  while (seg.ulDone < seg.ulEntries) {
    const uint32_t ulLeft = seg.ulEntries - seg.ulDone;
    vSieveNext(&seg, uchSieve + seg.ulDone, ulLeft < kSieveWindow ? ulLeft : kSieveWindow);
  }
}
