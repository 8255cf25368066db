// primality/small_primes.cpp - the small-prime table ulPrime16 and the two
// trial-division operations that read it: ulPrmDiv for GMP integers and
// iIsPrime32 for 32-bit integers, with the exact integer square root at
// which trial division stops.
#include "primality/small_primes.h"

#include <cmath>
#include <gmp.h>

#include "primality.h"

uint32_t ulPrime16[6545];

void vBuildPrime16() {
  ulPrime16[0] = 0;
  ulPrime16[1] = 2;
  ulPrime16[2] = 3;
  ulPrime16[3] = 5;
  uint32_t j = 4;
  // Each odd n is tried against the odd primes below r = floor(sqrt(n)) + 1,
  // which are all in the table already (Bertrand: a prime >= r is always
  // stored before n needs it).  The cut-off is the long-double root of
  // n + 0.5 rounded up, so it never falls short of floor(sqrt(n)) + 1.
  for (uint32_t n = 7; n <= ulPrime16Last || j <= iPrime16Count; n += 2) {
    const uint32_t r = static_cast<uint32_t>(std::ceil(std::sqrt(n + 0.5L)));
    for (uint32_t k = 2;; ++k) {
      const uint32_t p = ulPrime16[k];
      if (p >= r) {
        ulPrime16[j++] = n;
        break;
      }
      if (n % p == 0) break;
    }
  }
  ulPrime16[j] = 0;
}

// Applies the three tests to one candidate divisor c, in this order: beyond
// the bound nothing is decided (0); beyond floor(sqrt(N)) N is prime (1);
// a divisor is the smallest prime factor.  Returns -1 to go on.
static int64_t llTryDivisor(const mpz_t mpzN, const mpz_t mpzRoot, uint32_t c,
                            uint32_t ulB) {
  if (c > ulB) return 0;
  if (mpz_cmp_ui(mpzRoot, c) < 0) return 1;
  if (mpz_divisible_ui_p(mpzN, c)) return c;
  return -1;
}

uint32_t ulPrmDiv(const mpz_t mpzN, uint32_t ulBound) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 2;
  vEnsurePrime16();

  uint32_t ulB = ulBound >= 2 ? ulBound : 1000;
  mpz_t mpzRoot;
  mpz_init2(mpzRoot, mpz_sizeinbase(mpzN, 2) / 2 + mp_bits_per_limb);
  mpz_sqrt(mpzRoot, mpzN);

  int64_t llResult = -1;
  for (int k = 2; k < iPrime16Count && llResult < 0; ++k)
    llResult = llTryDivisor(mpzN, mpzRoot, ulPrime16[k], ulB);

  // Past the table: a 2-3 wheel over the integers = 5 or 1 (mod 6) from 65537
  // on.  Its candidates may be composite, but the first that divides N is
  // still N's smallest prime factor, since every smaller prime was tried.
  // The limit 4294967288 keeps the candidate pairs (c, c + 2) and the step
  // c + 6 inside 32 bits: the last pair tried is (4294967285, 4294967287).
  if (llResult < 0) {
    if (ulB > 4294967288u) ulB = 4294967288u;
    for (uint32_t c = ulPrime16Last; llResult < 0; c += 6) {
      llResult = llTryDivisor(mpzN, mpzRoot, c, ulB);
      if (llResult < 0) llResult = llTryDivisor(mpzN, mpzRoot, c + 2, ulB);
    }
  }
  mpz_clear(mpzRoot);
  return static_cast<uint32_t>(llResult);
}

uint64_t ullIsqrt64(uint64_t n) {
  // The long-double square root of a 64-bit integer (held exactly in the
  // 64-bit significand) is off by at most one after truncation; the two
  // corrections settle it, the result capped at 2^32 - 1 so that r * r
  // never wraps.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  if (r > 0xFFFFFFFFull) r = 0xFFFFFFFFull;
  while (r * r > n) --r;
  while (r < 0xFFFFFFFFull && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

int iIsPrime32(uint32_t ulN) {
  if (ulN <= 2 || ulN % 2 == 0) return ulN == 2;
  vEnsurePrime16();
  // floor(sqrt(N)) <= 65535, so a prime above it comes before the table ends.
  const uint32_t ulRoot = static_cast<uint32_t>(ullIsqrt64(ulN));
  for (int k = 2;; ++k) {
    const uint32_t p = ulPrime16[k];
    if (p > ulRoot) return 1;
    if (ulN % p == 0) return 0;
  }
}
