// primality/small_primes.cpp - the small-prime table ulPrime16 with its
// builder (shared with the prime tables of sieve/), and the two
// trial-division operations: ulPrmDiv for GMP integers and iIsPrime32 for
// 32-bit integers, with the exact integer square root at which trial
// division stops.
#include "primality/small_primes_api.h"

#include <cmath>
#include <gmp.h>
#include <mutex>

#include "primality.h"
#include "primality/opening.h"
#include "primality/small_factors.h"

uint32_t ulPrime16[6545];

namespace quorvel {
namespace {

std::mutex s_mutexPrime16;

// Writes the table's cells that differ from a fresh build, the last prime
// cell after all others and with release order: readers test that cell
// with acquire order before they read any other.  The caller holds the lock.
void vWritePrime16Locked() {
  uint32_t aulFresh[6545];
  ulFillPrimesByDivision(aulFresh, kPrime16Count, kPrime16Last);
  for (int k = 0; k < 6545; ++k)
    if (k != kPrime16Count && ulPrime16[k] != aulFresh[k]) ulPrime16[k] = aulFresh[k];
  __atomic_store_n(&ulPrime16[kPrime16Count], kPrime16Last, __ATOMIC_RELEASE);
}

}  // namespace

uint32_t ulFillPrimesByDivision(uint32_t* pulTable, uint32_t ulCount, uint32_t ulMax) {
  pulTable[0] = 0;
  pulTable[1] = 2;
  pulTable[2] = 3;
  pulTable[3] = 5;
  uint32_t j = 4;
  // Each odd i is tried against the odd primes below b = ceil(sqrt(i + 0.5))
  // = floor(sqrt(i)) + 1: i + 0.5 is never a square, so no rounding can
  // carry the root across an integer.  A prime p >= b exceeds sqrt(i), so no
  // smaller divisor means i is prime; one such p is always in the table
  // already (Bertrand's postulate).
  // 7 is always tried, so that a table never holds fewer than 2, 3, 5, 7.
  uint32_t i = 7;
  do {
    const uint32_t ulB = static_cast<uint32_t>(std::ceil(
        static_cast<double>(std::sqrt(static_cast<long double>(i) + 0.5L))));
    for (uint32_t k = 2;; ++k) {
      const uint32_t ulP = pulTable[k];
      if (ulP >= ulB) {
        pulTable[j++] = i;
        break;
      }
      if (i % ulP == 0) break;
    }
    i += 2;
  } while (i <= ulMax || j <= ulCount);
  pulTable[j] = 0;
  return j - 1;
}

void vEnsurePrime16() {
  if (__atomic_load_n(&ulPrime16[kPrime16Count], __ATOMIC_ACQUIRE) == kPrime16Last) return;
  std::lock_guard<std::mutex> lock(s_mutexPrime16);
  if (__atomic_load_n(&ulPrime16[kPrime16Count], __ATOMIC_RELAXED) != kPrime16Last)
    vWritePrime16Locked();
}

void vRefillPrime16() {
  std::lock_guard<std::mutex> lock(s_mutexPrime16);
  vWritePrime16Locked();
}

uint32_t ulIsqrt64(uint64_t n) {
  // The long-double square root of a 64-bit integer (held exactly in the
  // 64-bit significand) is off by at most one after truncation; the two
  // corrections settle it, the result capped at 2^32 - 1 so that r * r
  // never wraps.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  if (r > 0xFFFFFFFFull) r = 0xFFFFFFFFull;
  while (r * r > n) --r;
  while (r < 0xFFFFFFFFull && (r + 1) * (r + 1) <= n) ++r;
  return static_cast<uint32_t>(r);
}

}  // namespace quorvel

using quorvel::kPrime16Count;
using quorvel::kPrime16Last;

namespace {

// The slow part of ulPrmDiv, for bounds past the primes below 1000: the
// table primes from 1009 on, then a 2-3 wheel over the integers = 5 or 1
// (mod 6) from 65537 on, each candidate c tried in this order: beyond the
// bound nothing is decided (0); beyond floor(sqrt(N)) N is prime (1); a
// divisor is the smallest prime factor.  The wheel's candidates may be
// composite, but the first that divides N is still N's smallest prime
// factor, since every smaller prime was tried.  The limit 4294967288 keeps
// the candidate pairs (c, c + 2) and the step c + 6 inside 32 bits: the last
// pair tried is (4294967285, 4294967287).  ullRoot is floor(sqrt(N)), or
// 2^64 - 1 for N of two limbs or more, whose root exceeds every candidate.
uint32_t ulDivideOnFrom1009(const mpz_t mpzN, uint64_t ullRoot, uint32_t ulB) {
  const bool bOneLimb = mpz_size(mpzN) == 1;
  const uint64_t ullN = mpz_getlimbn(mpzN, 0);
  auto iTry = [&](uint32_t c) -> int64_t {
    if (c > ulB) return 0;
    if (ullRoot < c) return 1;
    if (bOneLimb ? ullN % c == 0 : mpz_divisible_ui_p(mpzN, c) != 0) return c;
    return -1;
  };
  int64_t llResult = -1;
  for (int k = 169; k < kPrime16Count && llResult < 0; ++k)  // ulPrime16[169] = 1009
    llResult = iTry(ulPrime16[k]);
  if (llResult < 0) {
    if (ulB > 4294967288u) ulB = 4294967288u;
    for (uint32_t c = kPrime16Last; llResult < 0; c += 6) {
      llResult = iTry(c);
      if (llResult < 0) llResult = iTry(c + 2);
    }
  }
  return static_cast<uint32_t>(llResult);
}

}  // namespace

uint32_t ulPrmDiv(const mpz_t mpzN, uint32_t ulBound) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return mpz_cmp_ui(mpzN, 2) < 0 ? 0 : (iOpening ? 1 : 2);
  quorvel::vEnsurePrime16();

  const uint32_t ulB = ulBound >= 2 ? ulBound : 1000;
  const uint64_t ullRoot = mpz_size(mpzN) == 1 ? quorvel::ulIsqrt64(mpz_getlimbn(mpzN, 0))
                                               : ~uint64_t{0};
  const uint64_t ullM = ullRoot < ulB ? ullRoot : ulB;
  // The candidates are the odd primes in increasing order, and the first
  // that exceeds the bound or the root, or divides N, decides.  Below 1000
  // the divisors are known from N's small factors: the smallest one decides
  // if it comes no later than min(bound, root); otherwise the first prime
  // past that minimum does, by the bound (0) or by the root (1).
  const quorvel::SmallFactors& f = quorvel::smallFactorsOf(mpzN);
  if (f.nCount > 0 && f.aulPrime[0] <= ullM) return f.aulPrime[0];
  if (ullM < 997) {
    for (const quorvel::ScreenPrime& sp : quorvel::kScreenTable.aPrimes)
      if (sp.ulP > ullM) return sp.ulP > ulB ? 0 : 1;
  }
  return ulDivideOnFrom1009(mpzN, ullRoot, ulB);
}

int iIsPrime32(uint32_t ulN) {
  if (ulN <= 2 || ulN % 2 == 0) return ulN == 2;
  quorvel::vEnsurePrime16();
  // floor(sqrt(N)) <= 65535, so a prime above it comes before the table ends.
  const uint32_t ulRoot = quorvel::ulIsqrt64(ulN);
  for (int k = 2;; ++k) {
    const uint32_t p = ulPrime16[k];
    if (p > ulRoot) return 1;
    if (ulN % p == 0) return 0;
  }
}
