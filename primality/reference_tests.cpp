// primality/reference_tests.cpp - the plain trial division and strong test
// (ladder_seam.h), kept as the reference that the unit tests compare the
// fast paths with and that the benchmark times the previous battery with.
#include "primality/ladder_seam.h"

#include "primality.h"
#include "primality/opening.h"
#include "primality/small_primes_api.h"

namespace quorvel {
namespace {

// The tests for one candidate divisor c, in this order: beyond the bound
// nothing is decided (0); beyond floor(sqrt(N)) N is prime (1); a divisor
// is the smallest prime factor.  Returns -1 to go on.
int64_t llTryDivisor(const mpz_t mpzN, const mpz_t mpzRoot, uint32_t c, uint32_t ulB) {
  if (c > ulB) return 0;
  if (mpz_cmp_ui(mpzRoot, c) < 0) return 1;
  if (mpz_divisible_ui_p(mpzN, c)) return c;
  return -1;
}

}  // namespace

uint32_t ulPrmDivReference(const mpz_t mpzN, uint32_t ulBound) {
  const int iOpening = iOpeningVerdict(mpzN);
  if (iOpening >= 0) return mpz_cmp_ui(mpzN, 2) < 0 ? 0 : (iOpening ? 1 : 2);
  vEnsurePrime16();
  uint32_t ulB = ulBound >= 2 ? ulBound : 1000;
  mpz_t mpzRoot;
  mpz_init2(mpzRoot, mpz_sizeinbase(mpzN, 2) / 2 + mp_bits_per_limb);
  mpz_sqrt(mpzRoot, mpzN);
  int64_t llResult = -1;
  for (int k = 2; k < kPrime16Count && llResult < 0; ++k)
    llResult = llTryDivisor(mpzN, mpzRoot, ulPrime16[k], ulB);
  if (llResult < 0) {
    if (ulB > 4294967288u) ulB = 4294967288u;
    for (uint32_t c = kPrime16Last; llResult < 0; c += 6) {
      llResult = llTryDivisor(mpzN, mpzRoot, c, ulB);
      if (llResult < 0) llResult = llTryDivisor(mpzN, mpzRoot, c + 2, ulB);
    }
  }
  mpz_clear(mpzRoot);
  return static_cast<uint32_t>(llResult);
}

int iMillerRabinReference(const mpz_t mpzN, uint32_t ulBase) {
  const int iOpening = iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  uint32_t ulB = ulBase >= 2 ? ulBase : 2;
  for (;;) {
    const unsigned long ulG = mpz_gcd_ui(nullptr, mpzN, ulB);
    if (ulG == 1) break;
    if (mpz_cmp_ui(mpzN, ulG) > 0) return 0;
    ulB = ulB == UINT32_MAX ? 2 : ulB + 1;
  }
  mpz_t mpzB, mpzNm1, mpzD, mpzX;
  mpz_inits(mpzB, mpzNm1, mpzD, mpzX, nullptr);
  mpz_set_ui(mpzB, ulB);
  mpz_sub_ui(mpzNm1, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(mpzNm1, 0);
  mpz_tdiv_q_2exp(mpzD, mpzNm1, ulS);
  mpz_powm(mpzX, mpzB, mpzD, mpzN);
  int iResult = mpz_cmp_ui(mpzX, 1) == 0 || mpz_cmp(mpzX, mpzNm1) == 0;
  for (mp_bitcnt_t i = 1; !iResult && i < ulS; ++i) {
    mpz_mul(mpzX, mpzX, mpzX);
    mpz_mod(mpzX, mpzX, mpzN);
    iResult = mpz_cmp(mpzX, mpzNm1) == 0;
  }
  mpz_clears(mpzB, mpzNm1, mpzD, mpzX, nullptr);
  return iResult;
}

}  // namespace quorvel
