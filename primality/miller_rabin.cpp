// primality/miller_rabin.cpp - the strong probable-prime (Miller-Rabin) test
// of a GMP integer to one base.
//
// With N - 1 = d * 2^s and d odd, an odd prime N satisfies b^d = 1 or
// b^(d*2^i) = -1 (mod N) for some 0 <= i < s, for every b prime to N.
#include <gmp.h>

#include "primality.h"

int iMillerRabin(const mpz_t mpzN, uint32_t ulBase) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 0;

  uint32_t ulB = ulBase >= 2 ? ulBase : 2;
  // A base sharing a proper factor with N proves N composite.  A base that is
  // a multiple of N (N prime, or N a divisor of the base) is replaced by the
  // next integer.  Past 2^32 - 1 the 32-bit base would wrap to 0 and then 1,
  // a base every N passes; it continues at 2 instead, as bases below 2 do.
  for (;;) {
    const unsigned long ulG = mpz_gcd_ui(nullptr, mpzN, ulB);
    if (ulG == 1) break;
    if (mpz_cmp_ui(mpzN, ulG) > 0) return 0;
    ulB = ulB == UINT32_MAX ? 2 : ulB + 1;
  }

  const size_t ulBits = mpz_sizeinbase(mpzN, 2) + mp_bits_per_limb;
  mpz_t mpzB, mpzNm1, mpzD, mpzX;
  mpz_init_set_ui(mpzB, ulB);
  mpz_init2(mpzNm1, ulBits);
  mpz_init2(mpzD, ulBits);
  mpz_init2(mpzX, 2 * ulBits);  // room for the square of a residue

  mpz_sub_ui(mpzNm1, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(mpzNm1, 0);
  mpz_tdiv_q_2exp(mpzD, mpzNm1, ulS);
  mpz_powm(mpzX, mpzB, mpzD, mpzN);

  int iResult = 0;
  if (mpz_cmp_ui(mpzX, 1) == 0 || mpz_cmp(mpzX, mpzNm1) == 0) {
    iResult = 1;
  } else {
    // x = b^(d*2^i) for i = 1 .. s-1; only -1 is an exit (a 1 here means a
    // nontrivial square root of 1 was passed, and the loop runs out).
    for (mp_bitcnt_t i = 1; i < ulS; ++i) {
      mpz_mul(mpzX, mpzX, mpzX);
      mpz_mod(mpzX, mpzX, mpzN);
      if (mpz_cmp(mpzX, mpzNm1) == 0) {
        iResult = 1;
        break;
      }
    }
  }
  mpz_clear(mpzB);
  mpz_clear(mpzNm1);
  mpz_clear(mpzD);
  mpz_clear(mpzX);
  return iResult;
}
