// primality/lucas.cpp - the Lucas-Selfridge probable-prime test: with
// Selfridge's D (the first of 5, -7, 9, ... with (D/N) = -1), P = 1 and
// Q = (1 - D)/4, a prime N divides the Lucas term U_{N+1}.
//
// U_0 = 0, U_1 = 1, V_0 = 2, V_1 = P, and both sequences follow
// X_{k+1} = P*X_k - Q*X_{k-1}.  The ladder uses the doubling and addition
// formulas (with P = 1)
//   U_{2k} = U_k V_k,               V_{2k} = V_k^2 - 2 Q^k,
//   U_{a+b} = (U_a V_b + U_b V_a)/2, V_{a+b} = (V_a V_b + D U_a U_b)/2.
#include <gmp.h>

#include "primality.h"
#include "primality/selfridge.h"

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

int iLucasSelfridge(const mpz_t mpzN) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 0;
  // A square has no D with (D/N) = -1: the search would never end.
  if (mpz_perfect_square_p(mpzN)) return 0;
  int32_t lD, lQ;
  if (!iSelfridgeSearch(mpzN, lSelfridgeLimit, &lD, &lQ)) return 0;
  return iLucasLadder(mpzN, lD, lQ);
}
