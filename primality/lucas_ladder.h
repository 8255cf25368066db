// primality/lucas_ladder.h - the ladders of the three Lucas tests by V terms
// alone, left to right, in Montgomery arithmetic.
//
// Each takes the parameters the test has fixed and gives the same verdict as
// the plain right-to-left ladder of lucas_reference.h: the terms are the same
// numbers, only computed differently.  The proofs of the equivalences are in
// lucas_ladder.cpp.  nMinLimbs > 0 makes the residues at least that many
// limbs wide (zero limbs above N), so that small N can drive the wider
// arithmetics too; the tests use it, the library passes 0.
#ifndef QUORVEL_PRIMALITY_LUCAS_LADDER_H
#define QUORVEL_PRIMALITY_LUCAS_LADDER_H

#include <gmp.h>

#include <cstdint>

// U_{N+1} = 0 (mod N) for (P, Q) = (1, Q), D = 1 - 4Q, for an odd N >= 3
// with (D/N) = -1.
int iLucasVLadder(const mpz_t mpzN, int32_t lD, int32_t lQ,
                  mp_size_t nMinLimbs = 0);

// The strong condition for (P, Q) = (1, Q), D = 1 - 4Q, (D/N) = -1: with
// N + 1 = d * 2^s, d odd, U_d = 0 or V_{d*2^i} = 0 (mod N), 0 <= i < s.
int iStrongLucasVLadder(const mpz_t mpzN, int32_t lD, int32_t lQ,
                        mp_size_t nMinLimbs = 0);

// The extra strong condition for (P, 1), D = P*P - 4 prime to N,
// eps = (D/N): with N - eps = d * 2^s, d odd, V_d = 0, or U_d = 0 and
// V_d = +-2, or V_{d*2^i} = 0 for some 1 <= i <= s - 2 (mod N).
int iExtraStrongLucasVLadder(const mpz_t mpzN, int64_t llP, int64_t llD,
                             int iEps, mp_size_t nMinLimbs = 0);

// Which ladder a Lucas test runs once its parameters are fixed.  The
// library's tests first screen the condition modulo N's small prime factors
// (lucas_screen.h) and run the V ladder above only when the screen leaves
// the verdict open; the V ladder alone and the plain ladder of
// lucas_reference.h serve the unit tests and the benchmark.
enum QvLadder { kLadderV, kLadderVAlone, kLadderPlain };

// The Lucas-Selfridge, strong Lucas-Selfridge, extra strong Lucas and
// Baillie-PSW tests of primality.h with the ladder chosen: identical in
// every exit, parameter search and verdict.
int iLucasSelfridgeBy(const mpz_t mpzN, QvLadder eLadder);
int iStrongLucasSelfridgeBy(const mpz_t mpzN, QvLadder eLadder);
int iExtraStrongLucasBy(const mpz_t mpzN, int32_t lBase, QvLadder eLadder);
int iBPSWBy(const mpz_t mpzN, int iStrong, QvLadder eLadder);

#endif
