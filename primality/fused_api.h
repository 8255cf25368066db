// primality/fused_api.h - the seven verdicts of the survey's battery formed
// together, with the work the mathematics lets them share, for the survey's
// --fast path (driver/fused_battery.cpp), and the exact primality of a
// 64-bit N that stands in for the reference test there.  docs/primality.md
// ("The fused battery") gives the argument for each identity.
#ifndef QUORVEL_PRIMALITY_FUSED_API_H
#define QUORVEL_PRIMALITY_FUSED_API_H

#include <gmp.h>

namespace quorvel {

// The verdicts of iFermat2 (2^N mod N = 2), iMillerRabin(N, 2),
// iLucasSelfridge, iStrongLucasSelfridge, iExtraStrongLucas(N, 3),
// iBPSW(N, 0) and iBPSW(N, 1), each exactly as its own call gives it.
struct FusedVerdicts {
  int iFermat2, iMR2, iLS, iSLS, iXSL3, iBPSW, iSBPSW;
};

// Forms them for N > 0: for an odd N >= 3 from one base-2 exponentiation
// chain, one Selfridge search, screen and ladder (which gives the extra
// strong verdict too when (5/N) = -1), and one trial division,
// all reading N's small factors from the cache of small_factors.h (which
// the window sieve may have filled); any other N by the seven calls.
// mpzScratch as iFermat2 takes it.
void vFusedVerdicts(const mpz_t mpzN, FusedVerdicts* pVerdicts, mpz_t mpzScratch);

// 1 exactly when the odd N, 3 <= N < 2^64, is prime: its factors below 1000
// from the cache, the bound 1009^2, then strong tests to bases known to
// decide every N below their bound (2, 7, 61 below 4759123141; the primes
// to 13 below 3474749660383; the primes to 37 beyond), on a chain of its
// own: none of the battery's tests takes part.
int iIsPrimeOdd64(const mpz_t mpzN);

}  // namespace quorvel

#endif
