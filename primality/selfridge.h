// primality/selfridge.h - Selfridge's parameter search, shared by the
// Lucas-Selfridge and strong Lucas-Selfridge tests.  The ladders that follow
// it are in lucas_ladder.cpp (the tests' own) and lucas_reference.h (the
// plain reference).
#ifndef QUORVEL_PRIMALITY_SELFRIDGE_H
#define QUORVEL_PRIMALITY_SELFRIDGE_H

#include <cstdint>
#include <gmp.h>

namespace quorvel {

// The largest |D| the search may move on to: the next candidate, 2^31 - 1,
// would leave no room for the following step in a signed 32-bit value.
constexpr int32_t kSelfridgeLimit = 2147483645;

// Searches D = 5, -7, 9, -11, ... for the first D with (D/N) = -1, for an odd
// N >= 3 that is not a perfect square.  Returns 1 with D and Q = (1 - D)/4
// set, or 0 when gcd(N, |D|) is a proper factor of N.  Every |D| moved on to
// raises ulDmax; moving past lLimit is fatal (the public tests pass
// kSelfridgeLimit; a smaller limit reaches the same fatal path).
int iSelfridgeSearch(const mpz_t mpzN, int32_t lLimit, int32_t* plD,
                     int32_t* plQ);

// For the odd N >= 1 and the odd D with 3 <= |D| < 2^63: gcd(N, |D|) in
// *pullGcd and the Jacobi symbol (D/N), both from N mod |D| (by
// reciprocity): the values of mpz_gcd_ui and mpz_si_kronecker, without
// their set-up.
int iGcdAndJacobi(const mpz_t mpzN, int64_t llD, uint64_t* pullGcd);

// The exits both Selfridge tests take before their ladders, in this order:
// N < 2 gives 0, N = 2 gives 1, an even N gives 0, a perfect square gives 0
// (it has no D with (D/N) = -1, so the search would never end), and a
// search that meets a proper factor of N gives 0.  Returns -1 when none of
// them applies, with D and Q set for the ladder.
int iSelfridgeExits(const mpz_t mpzN, int32_t* plD, int32_t* plQ);

}  // namespace quorvel

#endif
