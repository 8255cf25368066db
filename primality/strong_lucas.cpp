// primality/strong_lucas.cpp - the strong Lucas-Selfridge probable-prime
// test: Selfridge's parameters as in the Lucas-Selfridge test, and with
// N + 1 = d * 2^s, d odd, a prime N has U_d = 0 or V_{d*2^i} = 0 (mod N)
// for some 0 <= i < s.
//
// The ladder runs right to left over the bits of d with the doubling and
// addition formulas of the Lucas-Selfridge test, carrying Q^A along for the
// squarings V_{2k} = V_k^2 - 2 Q^k that follow it.
#include <gmp.h>

#include "primality.h"
#include "primality/selfridge.h"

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

int iStrongLucasSelfridge(const mpz_t mpzN) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 0;
  // A square has no D with (D/N) = -1: the search would never end.
  if (mpz_perfect_square_p(mpzN)) return 0;
  int32_t lD, lQ;
  if (!iSelfridgeSearch(mpzN, lSelfridgeLimit, &lD, &lQ)) return 0;
  return iStrongLucasLadder(mpzN, lD, lQ);
}
