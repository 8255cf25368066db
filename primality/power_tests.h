// primality/power_tests.h - the exponentiations of the strong (Miller-Rabin)
// and Fermat tests once the opening checks and the small-factor screen have
// left the verdict open, in Montgomery arithmetic for every width with the
// base 2 (a squaring and at most one doubling per bit of the exponent) and
// for one and two limbs with any base; GMP's mpz_powm otherwise.
#ifndef QUORVEL_PRIMALITY_POWER_TESTS_H
#define QUORVEL_PRIMALITY_POWER_TESTS_H

#include <gmp.h>

#include <cstdint>

namespace quorvel {

// The strong condition to the base b for the odd N >= 3 prime to b: with
// N - 1 = d 2^s, d odd, b^d = 1 or b^(d 2^i) = -1 (mod N), 0 <= i < s.
int iStrongPowerCondition(const mpz_t mpzN, uint32_t ulBase);

// 2^(N-1) = 1 (mod N) for the odd N >= 3.
int iFermatPowerCondition2(const mpz_t mpzN);

// Both at once for the odd N >= 3 from one exponentiation chain: returns
// the strong condition to the base 2 and sets *piFermat to the Fermat one.
int iStrongFermatPowerCondition2(const mpz_t mpzN, int* piFermat);

}  // namespace quorvel

#endif
