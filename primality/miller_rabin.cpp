// primality/miller_rabin.cpp - the strong probable-prime (Miller-Rabin) test
// of a GMP integer to one base.
//
// With N - 1 = d * 2^s and d odd, an odd prime N satisfies b^d = 1 or
// b^(d*2^i) = -1 (mod N) for some 0 <= i < s, for every b prime to N.  Both
// imply b^(N-1) = 1 (mod N), hence modulo every prime factor p of N: when
// b^(N-1) mod p != 1 for one small factor, the verdict is 0 without the
// exponentiation modulo N (small_factors.h).
#include <gmp.h>

#include "primality.h"
#include "primality/opening.h"
#include "primality/power_tests.h"
#include "primality/small_factors.h"

int iMillerRabin(const mpz_t mpzN, uint32_t ulBase) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;

  uint32_t ulB = ulBase >= 2 ? ulBase : 2;
  // (The odd N and the base 2 have no common factor: no gcd to compute.)
  // A base sharing a proper factor with N proves N composite.  A base that is
  // a multiple of N (N prime, or N a divisor of the base) is replaced by the
  // next integer.  Past 2^32 - 1 the 32-bit base would wrap to 0 and then 1,
  // a base every N passes; it continues at 2 instead, as bases below 2 do.
  while (ulB != 2) {
    const unsigned long ulG = mpz_gcd_ui(nullptr, mpzN, ulB);
    if (ulG == 1) break;
    if (mpz_cmp_ui(mpzN, ulG) > 0) return 0;
    ulB = ulB == UINT32_MAX ? 2 : ulB + 1;
  }
  if (quorvel::iPowerScreenRejects(mpzN, ulB)) return 0;
  return quorvel::iStrongPowerCondition(mpzN, ulB);
}
