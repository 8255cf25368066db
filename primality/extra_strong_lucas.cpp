// primality/extra_strong_lucas.cpp - an extra strong Lucas probable-prime
// test with Q = 1 and a caller's base P, D = P*P - 4.
//
// P is not searched for (D/N) = -1: the first P from the base up for which N
// does not divide D is used, and eps = (D/N) picks the index M = N - eps.
// For a prime N, with M = d * 2^s and d odd, the ring Z_N[x]/(x^2 - Px + 1)
// gives V_d = 0, or U_d = 0 and V_d = +-2, or V_{d*2^i} = 0 for some
// 1 <= i <= s - 2 (mod N).  A small prime factor of N may settle the
// verdict (lucas_screen.h); otherwise the terms come from the V ladder of
// lucas_ladder.cpp, or from the plain ladder of lucas_reference.cpp when the
// caller asks for the reference.
#include <cassert>
#include <gmp.h>

#include "primality.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_reference.h"
#include "primality/lucas_screen.h"
#include "primality/opening.h"
#include "primality/selfridge.h"

// P and D are passed to GMP as longs, which hold 64 bits here.
static_assert(sizeof(long) == 8, "D = P*P - 4 needs a 64-bit long");

namespace quorvel {

int iExtraStrongLucasBy(const mpz_t mpzN, int32_t lBase, Ladder eLadder) {
  const int iOpening = iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;

  // P and D in 64 bits: P*P - 4 leaves 32 bits for P > 46340, and P may be
  // raised past the base.  For P <= 46340 the values are those of 32 bits.
  int64_t llP = lBase > 2 ? lBase : 3;
  int64_t llD;
  int iJ;
  for (;;) {
    llD = llP * llP - 4;  // >= 5
    // The gcd and, when it is 1, the Jacobi symbol (D/N), which for the odd
    // N is the Kronecker symbol, from one remainder (selfridge.h).
    uint64_t ullG;
    iJ = iGcdAndJacobi(mpzN, llD, &ullG);
    if (ullG == 1) break;
    if (mpz_cmp_ui(mpzN, ullG) > 0) return 0;  // a proper factor of N
    ++llP;                                      // N divides D
  }
  assert(iJ != 0);  // gcd(N, D) = 1
  if (eLadder == kLadderPlain) return iExtraStrongLucasLadder(mpzN, llP, llD, iJ);
  if (eLadder == kLadderV &&
      iLucasScreenRejects(mpzN, {kConditionExtraStrong, llP, 1, iJ}))
    return 0;
  return iExtraStrongLucasVLadder(mpzN, llP, iJ, 0);
}

}  // namespace quorvel

int iExtraStrongLucas(const mpz_t mpzN, int32_t lBase) {
  return quorvel::iExtraStrongLucasBy(mpzN, lBase, quorvel::kLadderV);
}
