// primality/fermat.cpp - the Fermat verdict to the base 2 of the survey's
// battery (fermat_api.h): 2^N mod N = 2.
//
// For an odd N >= 3, 2 is a unit and the condition is 2^(N-1) = 1 (mod N),
// which holds modulo every prime factor of N too: one small factor p with
// 2^(N-1) mod p != 1 settles it at 0 (small_factors.h).  Any other N is
// left to GMP's exponentiation, which defines the verdict for them.
#include "primality/fermat_api.h"

#include "primality/opening.h"
#include "primality/power_tests.h"
#include "primality/small_factors.h"

namespace quorvel {

int iFermat2(const mpz_t mpzN, mpz_t mpzScratch) {
  if (mpz_sgn(mpzN) <= 0 || iOpeningVerdict(mpzN) >= 0) {
    mpz_set_ui(mpzScratch, 2);
    mpz_powm(mpzScratch, mpzScratch, mpzN, mpzN);
    return mpz_cmp_ui(mpzScratch, 2) == 0;
  }
  if (iPowerScreenRejects(mpzN, 2)) return 0;
  return iFermatPowerCondition2(mpzN);
}

}  // namespace quorvel
