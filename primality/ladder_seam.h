// primality/ladder_seam.h - the hooks through which the unit tests and the
// benchmark reach inside the primality tests: which way a test computes its
// terms, the V ladders with a width of their own choosing, and the plain
// trial division and strong test that the fast ones replaced.  Nothing here
// is part of the library's interface; the public tests of primality.h are
// these with the library's own choice (kLadderV, the fast paths).
#ifndef QUORVEL_PRIMALITY_LADDER_SEAM_H
#define QUORVEL_PRIMALITY_LADDER_SEAM_H

#include <gmp.h>

#include <cstdint>

namespace quorvel {

// How a test computes its verdict once its parameters are fixed.
enum Ladder {
  kLadderV,       // the library: small-factor screens, then the V ladders
  kLadderVAlone,  // the V ladders without the Lucas screen
  kLadderPlain,   // the plain reference throughout: trial division by GMP's
                  // divisibility test, the strong test by mpz_powm, and the
                  // right-to-left Lucas ladders of lucas_reference.h
};

// The Lucas-Selfridge, strong Lucas-Selfridge, extra strong Lucas and
// Baillie-PSW tests of primality.h with the way chosen: identical in every
// exit, parameter search and verdict.
int iLucasSelfridgeBy(const mpz_t mpzN, Ladder eLadder);
int iStrongLucasSelfridgeBy(const mpz_t mpzN, Ladder eLadder);
int iExtraStrongLucasBy(const mpz_t mpzN, int32_t lBase, Ladder eLadder);
int iBPSWBy(const mpz_t mpzN, int iStrong, Ladder eLadder);

// The V ladders of lucas_ladder.cpp for the parameters a test has fixed;
// the same verdicts as the plain ladders.  nMinLimbs > 0 makes the residues
// at least that many limbs wide (zero limbs above N), so that small N drive
// the wider arithmetics too; the library passes 0.
//   U_{N+1} = 0 (mod N) for (P, Q) = (1, Q), for an odd N >= 3 with
//   (D/N) = -1, D = 1 - 4Q:
int iLucasVLadder(const mpz_t mpzN, int32_t lQ, mp_size_t nMinLimbs);
//   the strong condition for (1, Q): with N + 1 = d 2^s, d odd, U_d = 0 or
//   V_{d 2^i} = 0 (mod N) for some 0 <= i < s:
int iStrongLucasVLadder(const mpz_t mpzN, int32_t lQ, mp_size_t nMinLimbs);
//   both of them for (1, Q) from the strong test's one ladder: returns the
//   strong condition and sets *piLucas to U_{N+1} = 0 (the fused battery);
//   for Q = -1, when piExtraStrong3 is not null, also *piExtraStrong3 to
//   the extra strong condition for (3, 1) at the index N + 1, which is the
//   extra strong test to the base 3 when (5/N) = -1:
int iSelfridgeBothVLadder(const mpz_t mpzN, int32_t lQ, int* piLucas, mp_size_t nMinLimbs,
                          int* piExtraStrong3 = nullptr);
//   the extra strong condition for (P, 1), D = P*P - 4 prime to N,
//   eps = (D/N): with N - eps = d 2^s, d odd, V_d = 0, or U_d = 0 and
//   V_d = +-2, or V_{d 2^i} = 0 for some 1 <= i <= s - 2 (mod N):
int iExtraStrongLucasVLadder(const mpz_t mpzN, int64_t llP, int iEps, mp_size_t nMinLimbs);

// ulPrmDiv and iMillerRabin as they were before the small-factor screens
// and the Montgomery exponentiation: one mpz_divisible_ui_p per candidate
// divisor below an mpz_sqrt root, and mpz_powm.  The same results.
uint32_t ulPrmDivReference(const mpz_t mpzN, uint32_t ulBound);
int iMillerRabinReference(const mpz_t mpzN, uint32_t ulBase);

}  // namespace quorvel

#endif
