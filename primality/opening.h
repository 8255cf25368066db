// primality/opening.h - the verdict every test of primality.h gives before
// its own work, so that each of them treats N < 2, N = 2 and even N alike.
#ifndef QUORVEL_PRIMALITY_OPENING_H
#define QUORVEL_PRIMALITY_OPENING_H

#include <gmp.h>

namespace quorvel {

// 0 for N < 2 and for an even N > 2, 1 for N = 2, and -1 for an odd N >= 3,
// which the test goes on to examine.
inline int iOpeningVerdict(const mpz_t mpzN) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  if (mpz_even_p(mpzN)) return 0;
  return -1;
}

}  // namespace quorvel

#endif
