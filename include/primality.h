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

// ------------------------------------------- the catalogue of published tests
// Each test as its published definition states it (docs/primality.md, "The
// catalogue of published tests"): nonzero when N is taken for a probable
// prime, 0 otherwise; N < 2 gives 0 and N = 2 gives 1.  Unlike the tests
// above, a base or parameter outside a definition is not replaced: a base
// that N divides gives whether N is prime (N <= the base), and the Fermat
// and Perrin tests examine even N too, as their definitions do.

// Fermat: B^(N-1) = 1 (mod N); a base below 2 is taken as 2.
int iFermat(const mpz_t mpzN, uint32_t ulBase);

// Euler-Jacobi: gcd(B, N) = 1 and B^((N-1)/2) = (B/N) (mod N), for an odd N;
// a base below 2 is taken as 2.
int iEulerJacobi(const mpz_t mpzN, uint32_t ulBase);

// Strong test: N - 1 = d 2^s, d odd, B^d = 1 or B^(d 2^r) = -1 (mod N) for
// some 0 <= r < s; a base below 2 is taken as 2.  iMillerRabin, except for
// an N that divides the base.
int iStrongFermat(const mpz_t mpzN, uint32_t ulBase);

// Extra strong Lucas test with Baillie's parameters: Q = 1, the first
// P = 3, 4, 5, ... with ((P^2 - 4)/N) = -1; N + 1 = d 2^s: U_d = 0 and
// V_d = +-2, or V_{d 2^r} = 0 for some 0 <= r < s - 1 (OEIS A217719).
int iExtraStrongLucasBaillie(const mpz_t mpzN);

// Almost extra strong Lucas test, the same parameters: V_d = +-2, or
// V_{d 2^r} = 0 for some 0 <= r < s - 1.
int iAlmostExtraStrongLucas(const mpz_t mpzN);

// Lucas-V test of Baillie, Fiori and Wagstaff: Method A* parameters and
// V_{N+1} = 2Q (mod N).
int iLucasV(const mpz_t mpzN);

// The strengthened Baillie-PSW test of Baillie, Fiori and Wagstaff: trial
// division to 1000, the strong test to base 2, the strong Lucas test with
// Method A*, V_{N+1} = 2Q and Q^((N+1)/2) = Q (Q/N) (mod N).
int iBFW(const mpz_t mpzN);

// Frobenius test for x^2 - x - 1 (Crandall and Pomerance 3.6.5; OEIS
// A212424).
int iFrobenius5(const mpz_t mpzN);

// Perrin test: A(N) = 0 (mod N) for the Perrin sequence 3, 0, 2, 3, 2, 5, ...
// (unrestricted; OEIS A013998).
int iPerrin(const mpz_t mpzN);

#endif
