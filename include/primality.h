// primality.h - primality tests: the small-prime table and trial division,
// Miller-Rabin, the Lucas-Selfridge, strong Lucas-Selfridge and extra strong
// Lucas tests, Baillie-PSW, and the multi-base and 64-bit tests.
//
// Every test takes the caller's GMP integer, never changes it, and returns a
// verdict: 1 for a probable (or proven) prime, 0 for a composite or N < 2.
// A 0 for N >= 3 is a proof of compositeness.  Every function here may be called
// from several threads at once.
#ifndef QUORVEL_PRIMALITY_H
#define QUORVEL_PRIMALITY_H

#include <cstdint>
#include <gmp.h>

// The 6543 primes up to 65537: cell 0 holds 0, cell k the k-th prime, cell
// 6544 the end marker 0.  Built once, on first use, by whichever thread needs
// it first; it counts as built exactly when cell 6543 holds 65537.
extern uint32_t ulPrime16[6545];

// The largest |D| any Selfridge parameter search has moved on to, raised
// atomically (a relaxed compare-and-swap), so it is the maximum over all
// threads' searches.
extern uint32_t ulDmax;

// Trial division by the odd primes up to the bound (0 or 1: 1000), then by a
// 2-3 wheel past 65537 up to min(bound, 4294967288).  Returns 0 (N < 2, or
// nothing decided), 1 (N proven prime), 2 (N even and > 2) or the smallest
// prime factor p (3 <= p <= floor(sqrt(N)), p <= bound).
uint32_t ulPrmDiv(const mpz_t mpzN, uint32_t ulBound);

// 1 exactly when the 32-bit N is prime.
int iIsPrime32(uint32_t ulN);

// Strong probable-prime test to the base (0 or 1: base 2); a base that N
// divides is raised to the next integer.
int iMillerRabin(const mpz_t mpzN, uint32_t ulBase);

// Lucas probable-prime test with Selfridge's parameters: U_{N+1} = 0 (mod N).
// Fatal if the parameter search passes |D| = 2147483645.
int iLucasSelfridge(const mpz_t mpzN);

// Strong Lucas probable-prime test with Selfridge's parameters.  Fatal as
// iLucasSelfridge.
int iStrongLucasSelfridge(const mpz_t mpzN);

// Extra strong Lucas test with Q = 1 and P = the base (2 or less: 3), raised
// while N divides P*P - 4; the index is N - (D/N).
int iExtraStrongLucas(const mpz_t mpzN, int32_t lBase);

// Baillie-PSW: trial division to 1000, Miller-Rabin to base 2, then the
// Lucas-Selfridge test (iStrong = 0) or the strong one (iStrong != 0).
int iBPSW(const mpz_t mpzN, int iStrong);
int iPrP(const mpz_t mpzN, uint32_t ulNumBases, uint32_t ulBound);
int iIsPrime64(uint64_t ullN, uint32_t ulBound);

#endif
