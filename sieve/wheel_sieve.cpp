// sieve/wheel_sieve.cpp - the window sieve on the numbers prime to 30 (one
// bit each, wheel_sieve.h).
//
// A prime p = 30q + r (r prime to 30) strikes p m for m prime to 30 only;
// every other multiple has no bit.  With m = 30t + R[k] (R the eight
// residues), p m = 30 (q m + r t) + r R[k], so the multiple lies in byte
// q m + r t + floor(r R[k] / 30) at the bit of r R[k] mod 30: from one m to
// the next the byte grows by q times the gap between residues plus a
// correction that depends on r and k alone, and a whole turn of eight
// multiples (m to m + 30) spans exactly p bytes.  A prime therefore carries
// its byte and its position k, steps to position 0, strikes whole turns of
// eight independent bytes at offsets fixed for the turn, and steps on
// through the few multiples left before the end of its piece.
//
// The primes up to kLargestPreSieved are not struck: the bits they leave
// repeat every p bytes, so a block starts as the AND of a few periodic
// patterns, each holding the primes whose product is its period, and the
// primes themselves are put back afterwards.  The primes below
// kBlockPrime strike each level-1 block while it is fresh; the others,
// which cross a block in fewer than a few turns, strike the whole window at
// once, which the level-2 cache holds.
#include "sieve/wheel_sieve.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace quorvel {
namespace {

// Bytes per level-1 block; primes below kBlockPrime strike per block, at
// least eight whole turns each (fewer leave each prime's steps before and
// after its turns too large a share; the bound is the fastest measured).
constexpr uint32_t kBlock = 32768;
constexpr uint32_t kBlockPrime = kBlock / 8;

// Gaps between consecutive residues: kWheelResidue[k] + kGap[k] is the next
// one (29 + 2 = 31 the first of the next turn).
constexpr uint32_t kGap[8] = {6, 4, 2, 4, 2, 4, 6, 2};

constexpr int iResidueIndex(uint32_t ulResidue) {
  for (int k = 0; k < 8; ++k)
    if (kWheelResidue[k] == ulResidue) return k;
  return -1;
}

// One step of a prime of class c at position k: the AND mask of its bit, and
// the byte correction floor(r (R[k] + gap) / 30) - floor(r R[k] / 30) that is
// added to q * gap.
struct WheelStep {
  unsigned char uchMask;
  unsigned char uchCorrection;
};
struct WheelSteps {
  WheelStep step[8][8];
};
constexpr WheelSteps kSteps = [] {
  WheelSteps t{};
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 8; ++k) {
      const uint32_t r = kWheelResidue[c];
      const uint32_t ulM = kWheelResidue[k];
      t.step[c][k].uchMask =
          static_cast<unsigned char>(~(1u << iResidueIndex(r * ulM % 30)));
      t.step[c][k].uchCorrection =
          static_cast<unsigned char>(r * (ulM + kGap[k]) / 30 - r * ulM / 30);
    }
  return t;
}();

// Whole turns from position 0 for a prime of class c: the multiple with
// residue R[k] lies q (R[k] - 1) + floor(r R[k] / 30) bytes after the
// turn's first.  The offsets live in registers, so the eight read-modify-
// writes of a turn do not wait on each other.
template <int kClass>
inline uint32_t ulStrikeTurns(unsigned char* puch, uint32_t i, uint32_t ulQ, uint32_t ulStop) {
  constexpr uint32_t kR = kWheelResidue[kClass];
  constexpr const WheelStep* kStep = kSteps.step[kClass];
  constexpr unsigned char kMask0 = kStep[0].uchMask, kMask1 = kStep[1].uchMask,
                          kMask2 = kStep[2].uchMask, kMask3 = kStep[3].uchMask,
                          kMask4 = kStep[4].uchMask, kMask5 = kStep[5].uchMask,
                          kMask6 = kStep[6].uchMask, kMask7 = kStep[7].uchMask;
  const uint32_t ulOff1 = ulQ * 6 + kR * 7 / 30, ulOff2 = ulQ * 10 + kR * 11 / 30,
                 ulOff3 = ulQ * 12 + kR * 13 / 30, ulOff4 = ulQ * 16 + kR * 17 / 30,
                 ulOff5 = ulQ * 18 + kR * 19 / 30, ulOff6 = ulQ * 22 + kR * 23 / 30,
                 ulOff7 = ulQ * 28 + kR * 29 / 30;
  const uint32_t ulP = 30 * ulQ + kR;
  for (; i + ulOff7 < ulStop; i += ulP) {
    unsigned char* const puchTurn = puch + i;
    puchTurn[0] &= kMask0;
    puchTurn[ulOff1] &= kMask1;
    puchTurn[ulOff2] &= kMask2;
    puchTurn[ulOff3] &= kMask3;
    puchTurn[ulOff4] &= kMask4;
    puchTurn[ulOff5] &= kMask5;
    puchTurn[ulOff6] &= kMask6;
    puchTurn[ulOff7] &= kMask7;
  }
  return i;
}

// Strikes the multiples of one prime in puch[0 .. ulStop - 1] and leaves it
// at its first multiple past them.
inline void vStrike(unsigned char* puch, WheelPrime& wp, uint32_t ulStop) {
  const uint32_t ulQ = wp.ulQ;
  const WheelStep* const pStep = kSteps.step[wp.uchClass];
  uint32_t i = wp.ulNext;
  uint32_t k = wp.uchWheel;
  for (; k != 0 && i < ulStop; k = (k + 1) & 7) {
    puch[i] &= pStep[k].uchMask;
    i += ulQ * kGap[k] + pStep[k].uchCorrection;
  }
  if (k == 0) {
    switch (wp.uchClass) {
      case 0: i = ulStrikeTurns<0>(puch, i, ulQ, ulStop); break;
      case 1: i = ulStrikeTurns<1>(puch, i, ulQ, ulStop); break;
      case 2: i = ulStrikeTurns<2>(puch, i, ulQ, ulStop); break;
      case 3: i = ulStrikeTurns<3>(puch, i, ulQ, ulStop); break;
      case 4: i = ulStrikeTurns<4>(puch, i, ulQ, ulStop); break;
      case 5: i = ulStrikeTurns<5>(puch, i, ulQ, ulStop); break;
      case 6: i = ulStrikeTurns<6>(puch, i, ulQ, ulStop); break;
      default: i = ulStrikeTurns<7>(puch, i, ulQ, ulStop); break;
    }
    for (; i < ulStop; k = (k + 1) & 7) {
      puch[i] &= pStep[k].uchMask;
      i += ulQ * kGap[k] + pStep[k].uchCorrection;
    }
  }
  wp.ulNext = i;
  wp.uchWheel = static_cast<unsigned char>(k);
}

// The pre-sieved primes, and the patterns' groups of them: a group's period
// is the product of its primes, in bytes.
constexpr uint32_t kPreSieved[] = {7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53,
                                   59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};
static_assert(kPreSieved[sizeof kPreSieved / sizeof kPreSieved[0] - 1] == kLargestPreSieved,
              "the pre-sieved primes end at kLargestPreSieved");
constexpr uint32_t kPeriods[] = {7 * 11 * 13 * 17, 19 * 23 * 29, 31 * 37 * 41,
                                 43 * 47 * 53,     59 * 61,      67 * 71,
                                 73 * 79,          83 * 89,      97 * 101,
                                 103 * 107};
constexpr int kPatterns = sizeof kPeriods / sizeof kPeriods[0];

// Pattern g over a whole number of periods, at least kBlock / 4 bytes so
// that a block crosses few pattern ends: byte j holds the bits of
// 30j + R[k] that none of group g's primes divide, the primes themselves
// included.  Built on first use and kept for the process.
struct PrePatterns {
  std::vector<unsigned char> vecUch[kPatterns];
  PrePatterns() {
    for (int g = 0; g < kPatterns; ++g) {
      const uint32_t ulLength = (kBlock / 4 + kPeriods[g] - 1) / kPeriods[g] * kPeriods[g];
      std::vector<unsigned char>& vecUchPat = vecUch[g];
      vecUchPat.assign(ulLength, 0);
      for (uint32_t j = 0; j < ulLength; ++j)
        for (int k = 0; k < 8; ++k) {
          const uint32_t ulN = 30 * j + kWheelResidue[k];
          bool bStruck = false;
          for (uint32_t ulP : kPreSieved)
            if (kPeriods[g] % ulP == 0 && ulN % ulP == 0) bStruck = true;
          if (!bStruck) vecUchPat[j] |= static_cast<unsigned char>(1u << k);
        }
    }
  }
};

const PrePatterns& prePatterns() {
  static const PrePatterns s_patterns;
  return s_patterns;
}

// Sets puch[0 .. ulBytes - 1] to the AND of the patterns at the absolute
// byte ullFirst on, in runs that end where some pattern wraps.
void vPreSieve(unsigned char* puch, uint64_t ullFirst, uint32_t ulBytes) {
  const PrePatterns& pre = prePatterns();
  uint32_t ulPhase[kPatterns];
  for (int g = 0; g < kPatterns; ++g)
    ulPhase[g] = static_cast<uint32_t>(ullFirst % pre.vecUch[g].size());
  for (uint32_t ulDone = 0; ulDone < ulBytes;) {
    uint32_t ulRun = ulBytes - ulDone;
    for (int g = 0; g < kPatterns; ++g)
      ulRun = std::min(ulRun, static_cast<uint32_t>(pre.vecUch[g].size()) - ulPhase[g]);
    // One pass: sixteen bytes of every pattern ANDed in registers, stored
    // once.
    const unsigned char* puchPat[kPatterns];
    for (int g = 0; g < kPatterns; ++g) puchPat[g] = pre.vecUch[g].data() + ulPhase[g];
    unsigned char* const puchOut = puch + ulDone;
    uint32_t i = 0;
    for (; i + 16 <= ulRun; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(puchPat[0] + i));
      for (int g = 1; g < kPatterns; ++g)
        v = _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(puchPat[g] + i)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(puchOut + i), v);
    }
    for (; i < ulRun; ++i) {
      unsigned char uch = puchPat[0][i];
      for (int g = 1; g < kPatterns; ++g) uch &= puchPat[g][i];
      puchOut[i] = uch;
    }
    for (int g = 0; g < kPatterns; ++g) {
      ulPhase[g] += ulRun;
      if (ulPhase[g] == pre.vecUch[g].size()) ulPhase[g] = 0;
    }
    ulDone += ulRun;
  }
}

}  // namespace

void vWheelBegin(WheelSieve* pSieve, uint64_t ullFirst) {
  pSieve->ullNext = ullFirst;
  pSieve->vecBlockPrimes.clear();
  pSieve->vecWindowPrimes.clear();
}

void vWheelAddPrime(WheelSieve* pSieve, uint32_t ulP) {
  // The first multiple p m with m >= p prime to 30 in the next window or
  // after it: the smaller ones have a smaller prime factor.
  const uint64_t ullFirst = pSieve->ullNext;
  uint64_t ullM = std::max<uint64_t>(ulP, (30 * ullFirst + ulP - 1) / ulP);
  while (ullM % 2 == 0 || ullM % 3 == 0 || ullM % 5 == 0) ++ullM;
  WheelPrime wp;
  wp.ulNext = static_cast<uint32_t>(ulP * ullM / 30 - ullFirst);
  wp.ulQ = ulP / 30;
  wp.uchClass = static_cast<unsigned char>(iResidueIndex(ulP % 30));
  wp.uchWheel = static_cast<unsigned char>(iResidueIndex(static_cast<uint32_t>(ullM % 30)));
  (ulP < kBlockPrime ? pSieve->vecBlockPrimes : pSieve->vecWindowPrimes).push_back(wp);
}

void vWheelNext(WheelSieve* pSieve, unsigned char* puchWindow, uint32_t ulBytes) {
  const uint64_t ullFirst = pSieve->ullNext;
  for (uint32_t ulStart = 0; ulStart < ulBytes; ulStart += kBlock) {
    const uint32_t ulStop = std::min(ulBytes, ulStart + kBlock);
    vPreSieve(puchWindow + ulStart, ullFirst + ulStart, ulStop - ulStart);
    for (WheelPrime& wp : pSieve->vecBlockPrimes) vStrike(puchWindow, wp, ulStop);
  }
  for (WheelPrime& wp : pSieve->vecWindowPrimes) vStrike(puchWindow, wp, ulBytes);

  // 1 is no prime, and the patterns struck their own primes.
  if (ullFirst == 0) puchWindow[0] &= static_cast<unsigned char>(~1u);
  for (uint32_t ulP : kPreSieved)
    if (ulP / 30 >= ullFirst && ulP / 30 - ullFirst < ulBytes)
      puchWindow[ulP / 30 - ullFirst] |= static_cast<unsigned char>(1u << iResidueIndex(ulP % 30));

  // Every prime now points at or past the window's end; count on from the
  // next window's start.
  for (WheelPrime& wp : pSieve->vecBlockPrimes) wp.ulNext -= ulBytes;
  for (WheelPrime& wp : pSieve->vecWindowPrimes) wp.ulNext -= ulBytes;
  pSieve->ullNext = ullFirst + ulBytes;
}

}  // namespace quorvel
