// primality/lucas_screen.h - the conditions of the three Lucas tests modulo
// the small prime factors of N, settled before the ladder modulo N.
//
// Each condition asks that some term of the sequences, or a pair of them
// together, be 0 or +-2 modulo N; a term that satisfies such a congruence
// modulo N satisfies it modulo every divisor of N.  So when the condition
// fails modulo one prime factor p of N, it fails modulo N and the verdict is
// 0: the terms modulo N are never needed.  When it holds modulo p, nothing
// follows, and the ladder modulo N decides as before.  Most composites have
// a prime factor below 1000, and for them the condition modulo p almost
// always fails; the terms modulo p cost a few dozen word operations, since
// for p prime to D and Q the sequences modulo p repeat with period dividing
// p^2 - 1 (both roots of x^2 - P x + Q lie in the field of p^2 elements and
// are nonzero), so every index can be reduced modulo p^2 - 1 first.
#ifndef QUORVEL_PRIMALITY_LUCAS_SCREEN_H
#define QUORVEL_PRIMALITY_LUCAS_SCREEN_H

#include <gmp.h>

#include <cstdint>

namespace quorvel {

// Which test's condition is screened.  Selfridge's tests have P = 1 and run
// on the index N + 1; the extra strong test has Q = 1 and the index N - eps.
enum LucasCondition {
  kConditionLucas,        // U_{N+1} = 0
  kConditionStrong,       // U_d = 0 or V_{d 2^i} = 0, 0 <= i < s
  kConditionExtraStrong,  // V_d = 0, or U_d = 0 and V_d = +-2, or
                          // V_{d 2^i} = 0, 1 <= i <= s - 2
};

// The parameters a test has fixed: P and Q of the sequences, and for the
// extra strong test eps = (D/N), which picks the index N - eps.
struct LucasParams {
  LucasCondition eCondition;
  int64_t llP;
  int64_t llQ;
  int iEps;
};

// The condition modulo the odd prime ulPrime (3 <= p < 2^22) that divides N:
// 1 when it holds, 0 when it fails, -1 when the screen cannot tell (p
// divides D or Q, so the sequences modulo p need not repeat, or, for the
// strong conditions and parameters outside the rank table, the index has
// so many trailing zero bits s that (p^2 - 1) 2^s does not fit in 62 bits:
// s >= 43 for p < 1000).
int iLucasConditionModPrime(const mpz_t mpzN, const LucasParams& params,
                            uint32_t ulPrime);

// The same from the table of ranks of apparition (lucas_screen.cpp) for
// the primes below 1000 and the parameters it holds, -2 for others; and
// from the terms modulo p for any prime and parameters, with -1 also when
// (p^2 - 1) 2^s does not fit.  iLucasConditionModPrime takes the first that
// answers; both are here for the tests that hold them against each other.
int iLucasConditionByRank(const mpz_t mpzN, const LucasParams& params, uint32_t ulPrime);
int iLucasConditionByTerms(const mpz_t mpzN, const LucasParams& params, uint32_t ulPrime);

// 1 when the condition fails modulo a prime factor p < 1000 of N with
// p < N, or modulo one of N's wider factors (small_factors.h), so that the
// test's verdict is 0; 0 when it holds modulo every such factor or N has
// none.  Any odd N >= 3.
int iLucasScreenRejects(const mpz_t mpzN, const LucasParams& params);

}  // namespace quorvel

#endif
