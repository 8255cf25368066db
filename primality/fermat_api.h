// primality/fermat_api.h - the Fermat verdict of the survey's battery, as
// primality offers it to driver/ (driver/battery.cpp), which forms the
// verdicts: the same value as mpz_powm(r, 2, N, N) compared with 2, faster.
#ifndef QUORVEL_PRIMALITY_FERMAT_API_H
#define QUORVEL_PRIMALITY_FERMAT_API_H

#include <gmp.h>

namespace quorvel {

// 1 exactly when 2^N mod N = 2, for every N > 0 (N = 0 is GMP's division
// by zero).  mpzScratch may be overwritten; it spares an allocation on the
// paths that still use GMP's exponentiation.
int iFermat2(const mpz_t mpzN, mpz_t mpzScratch);

}  // namespace quorvel

#endif
