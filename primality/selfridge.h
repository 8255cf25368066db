// primality/selfridge.h - Selfridge's parameter search, shared by the
// Lucas-Selfridge and strong Lucas-Selfridge tests, and the ladders of the
// three Lucas tests once their parameters are fixed.
//
// The ladders are the plain right-to-left binary methods; they are kept
// callable on their own as the reference for faster evaluations.
#ifndef QUORVEL_PRIMALITY_SELFRIDGE_H
#define QUORVEL_PRIMALITY_SELFRIDGE_H

#include <cstdint>
#include <gmp.h>

// The largest |D| the search may move on to: the next candidate, 2^31 - 1,
// would leave no room for the following step in a signed 32-bit value.
constexpr int32_t lSelfridgeLimit = 2147483645;

// Searches D = 5, -7, 9, -11, ... for the first D with (D/N) = -1, for an odd
// N >= 3 that is not a perfect square.  Returns 1 with D and Q = (1 - D)/4
// set, or 0 when gcd(N, |D|) is a proper factor of N.  Every |D| moved on to
// raises ulDmax; moving past lLimit is fatal (the public tests pass
// lSelfridgeLimit; a smaller limit reaches the same fatal path).
int iSelfridgeSearch(const mpz_t mpzN, int32_t lLimit, int32_t* plD,
                     int32_t* plQ);

// U_{N+1} = 0 (mod N) for the sequences of (P, Q) = (1, Q), D = 1 - 4Q.
int iLucasLadder(const mpz_t mpzN, int32_t lD, int32_t lQ);

// The strong condition for (P, Q) = (1, Q): with N + 1 = d * 2^s, d odd,
// U_d = 0 or V_{d*2^i} = 0 (mod N) for some 0 <= i < s.
int iStrongLucasLadder(const mpz_t mpzN, int32_t lD, int32_t lQ);

// The extra strong condition for (P, 1), D = P*P - 4, with M = N - eps
// (eps = (D/N) = +1 or -1) and M = d * 2^s, d odd: V_d = 0, or U_d = 0 and
// V_d = +-2, or V_{d*2^i} = 0 for some 1 <= i <= s - 2 (all mod N).
int iExtraStrongLucasLadder(const mpz_t mpzN, int64_t llP, int64_t llD,
                            int iEps);

// Halves an even-or-odd value modulo the odd N and reduces it into [0, N):
// an odd sum has N added first, then the exact shift rounds toward minus
// infinity (the sum may be negative).  Leaves mpzSum changed.
void vHalveMod(mpz_t mpzResult, mpz_t mpzSum, const mpz_t mpzN);

#endif
