// primality/lucas_reference.cpp - the plain right-to-left ladders of the
// three Lucas tests, kept as the reference for the V ladders that the tests
// run (lucas_ladder.cpp): the unit tests compare the two on every odd N below
// 10^6 and on random numbers, and the benchmark times the survey with both.
//
// U_0 = 0, U_1 = 1, V_0 = 2, V_1 = P, and both sequences follow
// X_{k+1} = P*X_k - Q*X_{k-1}.  The ladders read the index's bits from the
// bottom up with the doubling and addition formulas
//   U_{2k} = U_k V_k,               V_{2k} = V_k^2 - 2 Q^k,
//   U_{a+b} = (U_a V_b + U_b V_a)/2, V_{a+b} = (V_a V_b + D U_a U_b)/2
// (P = 1 for the Selfridge tests, Q = 1 for the extra strong test), with
// every residue reduced by mpz_mod.  The strong ladder carries Q^A along for
// the squarings V_{2k} = V_k^2 - 2 Q^k that follow it.
#include "primality/lucas_reference.h"

#include <gmp.h>

// P and D are passed to GMP as longs, which hold 64 bits here.
static_assert(sizeof(long) == 8, "D = P*P - 4 needs a 64-bit long");

void vHalveMod(mpz_t mpzResult, mpz_t mpzSum, const mpz_t mpzN) {
  if (mpz_odd_p(mpzSum)) mpz_add(mpzSum, mpzSum, mpzN);
  mpz_fdiv_q_2exp(mpzSum, mpzSum, 1);
  mpz_mod(mpzResult, mpzSum, mpzN);
}

int iLucasLadder(const mpz_t mpzN, int32_t lD, int32_t lQ) {
  const size_t ulBits = 2 * mpz_sizeinbase(mpzN, 2) + mp_bits_per_limb;
  mpz_t mpzUA, mpzVA, mpzNp1, mpzU2j, mpzV2j, mpzQ2j, mpzQ2jx2;
  mpz_t mpzT1, mpzT2, mpzT3, mpzT4;
  mpz_init2(mpzUA, ulBits);
  mpz_init2(mpzVA, ulBits);
  mpz_init2(mpzNp1, ulBits);
  mpz_init2(mpzU2j, ulBits);
  mpz_init2(mpzV2j, ulBits);
  mpz_init2(mpzQ2j, ulBits);
  mpz_init2(mpzQ2jx2, ulBits);
  mpz_init2(mpzT1, ulBits);
  mpz_init2(mpzT2, ulBits);
  mpz_init2(mpzT3, ulBits);
  mpz_init2(mpzT4, ulBits);

  // A = 0: (U_0, V_0) = (0, 2); the doubling terms start at index 2^0 = 1.
  mpz_set_ui(mpzUA, 0);
  mpz_set_ui(mpzVA, 2);
  mpz_set_ui(mpzU2j, 1);
  mpz_set_ui(mpzV2j, 1);
  mpz_set_si(mpzQ2j, lQ);
  mpz_set_si(mpzQ2jx2, 2 * static_cast<long>(lQ));
  mpz_add_ui(mpzNp1, mpzN, 1);
  // Bit 0 of N + 1 is 0 (N is odd); bits 1 .. r-1 are consumed upward.
  const size_t ulR = mpz_sizeinbase(mpzNp1, 2);
  for (size_t j = 1; j < ulR; ++j) {
    mpz_mul(mpzT1, mpzU2j, mpzV2j);
    mpz_mod(mpzU2j, mpzT1, mpzN);
    mpz_mul(mpzT1, mpzV2j, mpzV2j);
    mpz_sub(mpzT1, mpzT1, mpzQ2jx2);
    mpz_mod(mpzV2j, mpzT1, mpzN);
    if (mpz_tstbit(mpzNp1, j)) {
      // All four products from the old U_A, V_A.
      mpz_mul(mpzT1, mpzU2j, mpzVA);
      mpz_mul(mpzT2, mpzUA, mpzV2j);
      mpz_mul(mpzT3, mpzV2j, mpzVA);
      mpz_mul(mpzT4, mpzU2j, mpzUA);
      mpz_mul_si(mpzT4, mpzT4, lD);
      mpz_add(mpzT1, mpzT1, mpzT2);
      vHalveMod(mpzUA, mpzT1, mpzN);
      mpz_add(mpzT3, mpzT3, mpzT4);
      vHalveMod(mpzVA, mpzT3, mpzN);
    }
    // Q^(2^j) is needed by the next doubling only; 2Q^(2^j) stays unreduced.
    if (j < ulR - 1) {
      mpz_mul(mpzT1, mpzQ2j, mpzQ2j);
      mpz_mod(mpzQ2j, mpzT1, mpzN);
      mpz_add(mpzQ2jx2, mpzQ2j, mpzQ2j);
    }
  }
  const int iResult = mpz_sgn(mpzUA) == 0;

  mpz_clear(mpzUA);
  mpz_clear(mpzVA);
  mpz_clear(mpzNp1);
  mpz_clear(mpzU2j);
  mpz_clear(mpzV2j);
  mpz_clear(mpzQ2j);
  mpz_clear(mpzQ2jx2);
  mpz_clear(mpzT1);
  mpz_clear(mpzT2);
  mpz_clear(mpzT3);
  mpz_clear(mpzT4);
  return iResult;
}

int iStrongLucasLadder(const mpz_t mpzN, int32_t lD, int32_t lQ) {
  const size_t ulBits = 2 * mpz_sizeinbase(mpzN, 2) + mp_bits_per_limb;
  mpz_t mpzUA, mpzVA, mpzNp1, mpzU2j, mpzV2j, mpzQ2j, mpzQ2jx2;
  mpz_t mpzT1, mpzT2, mpzT3, mpzT4, mpzDodd, mpzQk, mpzQkx2;
  mpz_init2(mpzUA, ulBits);
  mpz_init2(mpzVA, ulBits);
  mpz_init2(mpzNp1, ulBits);
  mpz_init2(mpzU2j, ulBits);
  mpz_init2(mpzV2j, ulBits);
  mpz_init2(mpzQ2j, ulBits);
  mpz_init2(mpzQ2jx2, ulBits);
  mpz_init2(mpzT1, ulBits);
  mpz_init2(mpzT2, ulBits);
  mpz_init2(mpzT3, ulBits);
  mpz_init2(mpzT4, ulBits);
  mpz_init2(mpzDodd, ulBits);
  mpz_init2(mpzQk, ulBits);
  mpz_init2(mpzQkx2, ulBits);

  mpz_add_ui(mpzNp1, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(mpzNp1, 0);
  mpz_tdiv_q_2exp(mpzDodd, mpzNp1, ulS);

  // Bit 0 of d is 1: A = 1, (U_1, V_1) = (1, P) = (1, 1), Q^A = Q.
  mpz_set_ui(mpzUA, 1);
  mpz_set_ui(mpzVA, 1);
  mpz_set_si(mpzQk, lQ);
  mpz_set_ui(mpzU2j, 1);
  mpz_set_ui(mpzV2j, 1);
  mpz_set_si(mpzQ2j, lQ);
  mpz_set_si(mpzQ2jx2, 2 * static_cast<long>(lQ));
  const size_t ulR = mpz_sizeinbase(mpzDodd, 2);
  for (size_t j = 1; j < ulR; ++j) {
    mpz_mul(mpzT1, mpzU2j, mpzV2j);
    mpz_mod(mpzU2j, mpzT1, mpzN);
    mpz_mul(mpzT1, mpzV2j, mpzV2j);
    mpz_sub(mpzT1, mpzT1, mpzQ2jx2);
    mpz_mod(mpzV2j, mpzT1, mpzN);
    // Q^(2^j) on every step, the last included: Q^A needs it.
    mpz_mul(mpzT1, mpzQ2j, mpzQ2j);
    mpz_mod(mpzQ2j, mpzT1, mpzN);
    mpz_mul_2exp(mpzQ2jx2, mpzQ2j, 1);
    if (mpz_tstbit(mpzDodd, j)) {
      mpz_mul(mpzT1, mpzU2j, mpzVA);
      mpz_mul(mpzT2, mpzUA, mpzV2j);
      mpz_mul(mpzT3, mpzV2j, mpzVA);
      mpz_mul(mpzT4, mpzU2j, mpzUA);
      mpz_mul_si(mpzT4, mpzT4, lD);
      mpz_add(mpzT1, mpzT1, mpzT2);
      vHalveMod(mpzUA, mpzT1, mpzN);
      mpz_add(mpzT3, mpzT3, mpzT4);
      vHalveMod(mpzVA, mpzT3, mpzN);
      mpz_mul(mpzT1, mpzQk, mpzQ2j);
      mpz_mod(mpzQk, mpzT1, mpzN);
    }
  }

  // (U_d, V_d, Q^d) are residues now, or the start values 1, 1, Q for d = 1.
  int iResult = mpz_sgn(mpzUA) == 0 || mpz_sgn(mpzVA) == 0;
  if (!iResult) {
    // V_{d*2^i} = V_{d*2^(i-1)}^2 - 2 Q^(d*2^(i-1)) for i = 1 .. s-1.
    mpz_mul_2exp(mpzQkx2, mpzQk, 1);
    for (mp_bitcnt_t i = 1; i < ulS; ++i) {
      mpz_mul(mpzT1, mpzVA, mpzVA);
      mpz_sub(mpzT1, mpzT1, mpzQkx2);
      mpz_mod(mpzVA, mpzT1, mpzN);
      if (mpz_sgn(mpzVA) == 0) {
        iResult = 1;
        break;
      }
      if (i < ulS - 1) {
        mpz_mul(mpzT1, mpzQk, mpzQk);
        mpz_mod(mpzQk, mpzT1, mpzN);
        mpz_mul_2exp(mpzQkx2, mpzQk, 1);
      }
    }
  }

  mpz_clear(mpzUA);
  mpz_clear(mpzVA);
  mpz_clear(mpzNp1);
  mpz_clear(mpzU2j);
  mpz_clear(mpzV2j);
  mpz_clear(mpzQ2j);
  mpz_clear(mpzQ2jx2);
  mpz_clear(mpzT1);
  mpz_clear(mpzT2);
  mpz_clear(mpzT3);
  mpz_clear(mpzT4);
  mpz_clear(mpzDodd);
  mpz_clear(mpzQk);
  mpz_clear(mpzQkx2);
  return iResult;
}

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
