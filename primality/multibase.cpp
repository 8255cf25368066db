// primality/multibase.cpp - the multi-base probable-prime test iPrP and the
// 64-bit primality test iIsPrime64.
//
// iPrP strengthens the strong Baillie-PSW test (Miller-Rabin to base 2 and
// the strong Lucas-Selfridge test) with Miller-Rabin tests to the next
// primes and an extra strong Lucas test after every fifth base.  iIsPrime64
// trial-divides by the small primes and hands what survives to the strong
// Baillie-PSW test, which has no known counterexample and is verified to
// have none below 2^64, so its verdict is exact for every 64-bit input.
#include "primality.h"

#include "numerics.h"
#include "primality/opening.h"
#include "primality/small_primes_api.h"

using quorvel::kPrime16Count;

int iPrP(const mpz_t mpzN, uint32_t ulNumBases, uint32_t ulBound) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;

  // Bound 0 or 1: the usual 1000; bound 2: no trial division at all.
  if (ulBound != 2) {
    const uint32_t ulDiv = ulPrmDiv(mpzN, ulBound < 2 ? 1000 : ulBound);
    if (ulDiv == 1) return 1;
    if (ulDiv >= 2) return 0;
  }

  if (!iMillerRabin(mpzN, 2)) return 0;
  if (!iStrongLucasSelfridge(mpzN)) return 0;
  if (ulNumBases <= 1) return 1;

  const uint32_t ulK =
      ulNumBases < static_cast<uint32_t>(kPrime16Count) ? ulNumBases
                                                        : kPrime16Count;
  quorvel::vEnsurePrime16();
  // Bases: the 2nd to the K-th prime (3, 5, 7, ...).  After the 5th, 10th,
  // 15th ... base an extra strong Lucas test to the next of 3, 5, 7, 11, ...
  for (uint32_t i = 2; i <= ulK; ++i) {
    if (!iMillerRabin(mpzN, ulPrime16[i])) return 0;
    if (i % 5 == 0 &&
        !iExtraStrongLucas(mpzN, static_cast<int32_t>(ulPrime16[i / 5 + 1])))
      return 0;
  }
  return 1;
}

int iIsPrime64(uint64_t ullN, uint32_t ulBound) {
  if (ullN < 2) return 0;
  if (ullN == 2) return 1;
  if (ullN % 2 == 0) return 0;

  quorvel::vEnsurePrime16();
  const uint64_t ullB = ulBound < 2 ? 1000 : (ulBound > 65536 ? 65536 : ulBound);
  const uint64_t ullR = quorvel::ulIsqrt64(ullN);
  // The square-root test comes before the bound, so a prime whose root lies
  // below the first table prime above the bound is still proven prime.  B is
  // at most 65536 < 65537, the last table prime: the scan stays in the table.
  for (int i = 2;; ++i) {
    const uint64_t p = ulPrime16[i];
    if (p > ullR) return 1;
    if (p > ullB) break;
    if (ullN % p == 0) return 0;
  }

  mpz_t mpzN;
  mpz_init2(mpzN, 2 * mp_bits_per_limb);
  __mpz_set_ull(mpzN, ullN);
  const int iResult = iPrP(mpzN, 1, 2);
  mpz_clear(mpzN);
  return iResult;
}
