// primality.h - primality tests: the small-prime table and trial division,
// Miller-Rabin, the Lucas-Selfridge, strong Lucas-Selfridge and extra strong
// Lucas tests, Baillie-PSW, and the multi-base and 64-bit tests.
//
// Every test takes the caller's GMP integer, never changes it, and returns a
// verdict: 1 for a probable (or proven) prime, 0 for a composite or N < 2.
// A 0 for N >= 3 is a proof of compositeness.
#ifndef QUORVEL_PRIMALITY_H
#define QUORVEL_PRIMALITY_H

#include <cstdint>
#include <gmp.h>

// The 6543 primes up to 65537: cell 0 holds 0, cell k the k-th prime, cell
// 6544 the end marker 0.  Built on first use.
extern uint32_t ulPrime16[6545];

// The largest |D| any Selfridge parameter search has moved on to.
extern uint32_t ulDmax;

uint32_t ulPrmDiv(const mpz_t mpzN, uint32_t ulBound);
int iIsPrime32(uint32_t ulN);
int iMillerRabin(const mpz_t mpzN, uint32_t ulBase);
int iLucasSelfridge(const mpz_t mpzN);
int iStrongLucasSelfridge(const mpz_t mpzN);
int iExtraStrongLucas(const mpz_t mpzN, int32_t lBase);
int iBPSW(const mpz_t mpzN, int iStrong);
int iPrP(const mpz_t mpzN, uint32_t ulNumBases, uint32_t ulBound);
int iIsPrime64(uint64_t ullN, uint32_t ulBound);

#endif
