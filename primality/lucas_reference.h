// primality/lucas_reference.h - the plain right-to-left ladders of the three
// Lucas tests once their parameters are fixed: the reference for the V
// ladders of lucas_ladder.cpp, reached through kLadderPlain
// (ladder_seam.h).
#ifndef QUORVEL_PRIMALITY_LUCAS_REFERENCE_H
#define QUORVEL_PRIMALITY_LUCAS_REFERENCE_H

#include <cstdint>
#include <gmp.h>

namespace quorvel {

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

}  // namespace quorvel

#endif
