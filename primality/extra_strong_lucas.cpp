// primality/extra_strong_lucas.cpp - an extra strong Lucas probable-prime
// test with Q = 1 and a caller's base P, D = P*P - 4.
//
// P is not searched for (D/N) = -1: the first P from the base up for which N
// does not divide D is used, and eps = (D/N) picks the index M = N - eps.
// For a prime N, with M = d * 2^s and d odd, the ring Z_N[x]/(x^2 - Px + 1)
// gives V_d = 0, or U_d = 0 and V_d = +-2, or V_{d*2^i} = 0 for some
// 1 <= i <= s - 2 (mod N).  Q = 1 removes the powers of Q from the ladder:
// U_{2k} = U_k V_k, V_{2k} = V_k^2 - 2.
#include <cassert>
#include <gmp.h>

#include "primality.h"
#include "primality/selfridge.h"

// P and D are passed to GMP as longs, which hold 64 bits here.
static_assert(sizeof(long) == 8, "D = P*P - 4 needs a 64-bit long");

int iExtraStrongLucasLadder(const mpz_t mpzN, int64_t llP, int64_t llD,
                            int iEps) {
  const size_t ulBits = 2 * mpz_sizeinbase(mpzN, 2) + mp_bits_per_limb;
  mpz_t mpzUA, mpzVA, mpzM, mpzU2j, mpzV2j, mpzT1, mpzT2, mpzT3, mpzT4, mpzDodd;
  mpz_t mpzTwo, mpzMinusTwo;
  mpz_init2(mpzUA, ulBits);
  mpz_init2(mpzVA, ulBits);
  mpz_init2(mpzM, ulBits);
  mpz_init2(mpzU2j, ulBits);
  mpz_init2(mpzV2j, ulBits);
  mpz_init2(mpzT1, ulBits);
  mpz_init2(mpzT2, ulBits);
  mpz_init2(mpzT3, ulBits);
  mpz_init2(mpzT4, ulBits);
  mpz_init2(mpzDodd, ulBits);
  mpz_init_set_si(mpzTwo, 2);
  mpz_init_set_si(mpzMinusTwo, -2);

  if (iEps == 1)
    mpz_sub_ui(mpzM, mpzN, 1);
  else
    mpz_add_ui(mpzM, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(mpzM, 0);
  mpz_tdiv_q_2exp(mpzDodd, mpzM, ulS);

  // Bit 0 of d is 1: A = 1, (U_1, V_1) = (1, P).
  mpz_set_ui(mpzUA, 1);
  mpz_set_si(mpzVA, llP);
  mpz_set_ui(mpzU2j, 1);
  mpz_set_si(mpzV2j, llP);
  const size_t ulR = mpz_sizeinbase(mpzDodd, 2);
  for (size_t j = 1; j < ulR; ++j) {
    mpz_mul(mpzT1, mpzU2j, mpzV2j);
    mpz_mod(mpzU2j, mpzT1, mpzN);
    mpz_mul(mpzT1, mpzV2j, mpzV2j);
    mpz_sub_ui(mpzT1, mpzT1, 2);
    mpz_mod(mpzV2j, mpzT1, mpzN);
    if (mpz_tstbit(mpzDodd, j)) {
      mpz_mul(mpzT1, mpzU2j, mpzVA);
      mpz_mul(mpzT2, mpzUA, mpzV2j);
      mpz_mul(mpzT3, mpzV2j, mpzVA);
      mpz_mul(mpzT4, mpzU2j, mpzUA);
      mpz_mul_si(mpzT4, mpzT4, llD);
      mpz_add(mpzT1, mpzT1, mpzT2);
      vHalveMod(mpzUA, mpzT1, mpzN);
      mpz_add(mpzT3, mpzT3, mpzT4);
      vHalveMod(mpzVA, mpzT3, mpzN);
    }
  }

  // For d = 1, V_d = P is not reduced: divisibility and congruence tests
  // do not need it to be.
  int iResult = mpz_divisible_p(mpzVA, mpzN) ||
                (mpz_divisible_p(mpzUA, mpzN) &&
                 (mpz_congruent_p(mpzVA, mpzTwo, mpzN) ||
                  mpz_congruent_p(mpzVA, mpzMinusTwo, mpzN)));
  for (mp_bitcnt_t i = 1; !iResult && i + 1 < ulS; ++i) {
    mpz_mul(mpzT1, mpzVA, mpzVA);
    mpz_sub_ui(mpzT1, mpzT1, 2);
    mpz_mod(mpzVA, mpzT1, mpzN);
    iResult = mpz_sgn(mpzVA) == 0;
  }

  mpz_clear(mpzUA);
  mpz_clear(mpzVA);
  mpz_clear(mpzM);
  mpz_clear(mpzU2j);
  mpz_clear(mpzV2j);
  mpz_clear(mpzT1);
  mpz_clear(mpzT2);
  mpz_clear(mpzT3);
  mpz_clear(mpzT4);
  mpz_clear(mpzDodd);
  mpz_clear(mpzTwo);
  mpz_clear(mpzMinusTwo);
  return iResult;
}

int iExtraStrongLucas(const mpz_t mpzN, int32_t lBase) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 0;

  // P and D in 64 bits: P*P - 4 leaves 32 bits for P > 46340, and P may be
  // raised past the base.  For P <= 46340 the values are those of 32 bits.
  int64_t llP = lBase > 2 ? lBase : 3;
  int64_t llD;
  for (;;) {
    llD = llP * llP - 4;  // >= 5
    const unsigned long ulG =
        mpz_gcd_ui(nullptr, mpzN, static_cast<unsigned long>(llD));
    if (ulG == 1) break;
    if (mpz_cmp_ui(mpzN, ulG) > 0) return 0;  // a proper factor of N
    ++llP;                                    // N divides D
  }
  mpz_t mpzD;
  mpz_init(mpzD);
  mpz_set_si(mpzD, llD);
  const int iJ = mpz_jacobi(mpzD, mpzN);
  mpz_clear(mpzD);
  assert(iJ != 0);  // gcd(N, D) = 1
  return iExtraStrongLucasLadder(mpzN, llP, llD, iJ);
}
