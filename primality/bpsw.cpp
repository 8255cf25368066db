// primality/bpsw.cpp - the Baillie-PSW test: trial division to 1000, the
// Miller-Rabin test to base 2, then the Lucas-Selfridge test (standard form)
// or the strong Lucas-Selfridge test (strong form).
#include "primality.h"
#include "primality/lucas_ladder.h"

int iBPSWBy(const mpz_t mpzN, int iStrong, QvLadder eLadder) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 0;
  // 1: proven prime; 2 or more: a factor; 0: undecided.
  const uint32_t ulDiv = ulPrmDiv(mpzN, 1000);
  if (ulDiv == 1) return 1;
  if (ulDiv >= 2) return 0;
  if (!iMillerRabin(mpzN, 2)) return 0;
  return iStrong ? iStrongLucasSelfridgeBy(mpzN, eLadder)
                 : iLucasSelfridgeBy(mpzN, eLadder);
}

int iBPSW(const mpz_t mpzN, int iStrong) { return iBPSWBy(mpzN, iStrong, kLadderV); }
