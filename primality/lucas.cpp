// primality/lucas.cpp - the Lucas-Selfridge probable-prime test: with
// Selfridge's D (the first of 5, -7, 9, ... with (D/N) = -1), P = 1 and
// Q = (1 - D)/4, a prime N divides the Lucas term U_{N+1}.
//
// U_0 = 0, U_1 = 1, V_0 = 2, V_1 = P, and both sequences follow
// X_{k+1} = P*X_k - Q*X_{k-1}.  Once the parameters are fixed, a small prime
// factor of N may settle the verdict (lucas_screen.h); otherwise U_{N+1}
// comes from the V ladder of lucas_ladder.cpp, or from the plain ladder of
// lucas_reference.cpp when the caller asks for the reference.
#include <gmp.h>

#include "primality.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_reference.h"
#include "primality/lucas_screen.h"
#include "primality/selfridge.h"

namespace quorvel {

int iLucasSelfridgeBy(const mpz_t mpzN, Ladder eLadder) {
  int32_t lD, lQ;
  int iExit = iSelfridgeExits(mpzN, &lD, &lQ);
  if (iExit >= 0) return iExit;
  if (eLadder == kLadderPlain) return iLucasLadder(mpzN, lD, lQ);
  if (eLadder == kLadderV && iLucasScreenRejects(mpzN, {kConditionLucas, 1, lQ, 0}))
    return 0;
  return iLucasVLadder(mpzN, lQ, 0);
}

}  // namespace quorvel

int iLucasSelfridge(const mpz_t mpzN) {
  return quorvel::iLucasSelfridgeBy(mpzN, quorvel::kLadderV);
}
