// primality/bpsw.cpp - the Baillie-PSW test: trial division to 1000, the
// Miller-Rabin test to base 2, then the Lucas-Selfridge test (standard form)
// or the strong Lucas-Selfridge test (strong form).
#include "primality.h"
#include "primality/ladder_seam.h"
#include "primality/opening.h"

namespace quorvel {

int iBPSWBy(const mpz_t mpzN, int iStrong, Ladder eLadder) {
  const int iOpening = iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  const bool bPlain = eLadder == kLadderPlain;
  // 1: proven prime; 2 or more: a factor; 0: undecided.
  const uint32_t ulDiv = bPlain ? ulPrmDivReference(mpzN, 1000) : ulPrmDiv(mpzN, 1000);
  if (ulDiv == 1) return 1;
  if (ulDiv >= 2) return 0;
  if (!(bPlain ? iMillerRabinReference(mpzN, 2) : iMillerRabin(mpzN, 2))) return 0;
  return iStrong ? iStrongLucasSelfridgeBy(mpzN, eLadder) : iLucasSelfridgeBy(mpzN, eLadder);
}

}  // namespace quorvel

int iBPSW(const mpz_t mpzN, int iStrong) {
  return quorvel::iBPSWBy(mpzN, iStrong, quorvel::kLadderV);
}
