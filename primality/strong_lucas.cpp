// primality/strong_lucas.cpp - the strong Lucas-Selfridge probable-prime
// test: Selfridge's parameters as in the Lucas-Selfridge test, and with
// N + 1 = d * 2^s, d odd, a prime N has U_d = 0 or V_{d*2^i} = 0 (mod N)
// for some 0 <= i < s.
//
// A small prime factor of N may settle the verdict (lucas_screen.h);
// otherwise the terms come from the V ladder of lucas_ladder.cpp, or from
// the plain ladder of lucas_reference.cpp when the caller asks for the
// reference.
#include <gmp.h>

#include "primality.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_reference.h"
#include "primality/lucas_screen.h"
#include "primality/selfridge.h"

namespace quorvel {

int iStrongLucasSelfridgeBy(const mpz_t mpzN, Ladder eLadder) {
  int32_t lD, lQ;
  int iExit = iSelfridgeExits(mpzN, &lD, &lQ);
  if (iExit >= 0) return iExit;
  if (eLadder == kLadderPlain) return iStrongLucasLadder(mpzN, lD, lQ);
  if (eLadder == kLadderV && iLucasScreenRejects(mpzN, {kConditionStrong, 1, lQ, 0}))
    return 0;
  return iStrongLucasVLadder(mpzN, lQ, 0);
}

}  // namespace quorvel

int iStrongLucasSelfridge(const mpz_t mpzN) {
  return quorvel::iStrongLucasSelfridgeBy(mpzN, quorvel::kLadderV);
}
