// primality/catalogue_lucas.cpp - the catalogue's Lucas tests: the extra
// strong and almost extra strong tests with Baillie's parameters, and the
// Lucas-V test and strengthened Baillie-PSW test of Baillie, Fiori and
// Wagstaff ("Strengthening the Baillie-PSW primality test", Math. Comp. 90,
// 2021) with their Method A*.
//
// Baillie's parameters: Q = 1 and the first P = 3, 4, 5, ... with
// ((P^2 - 4)/N) = -1.  Method A*: Selfridge's D, P = 1, Q = (1 - D)/4
// (selfridge.h), except P = Q = 5 in place of Q = -1 (D = 5 either way).
// A square N has no such D and is composite; a D sharing a proper factor
// with N proves N composite; a D that N divides (N prime and small) is
// passed over, as Selfridge's search does.
#include <gmp.h>

#include "primality.h"
#include "primality/catalogue_arith.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_screen.h"
#include "primality/opening.h"
#include "primality/selfridge.h"
#include "primality/small_factors.h"

namespace quorvel {
namespace {

struct IndexScratch {
  mpz_t mpzK, mpzReduced;
  IndexScratch() { mpz_inits(mpzK, mpzReduced, nullptr); }
  ~IndexScratch() { mpz_clears(mpzK, mpzReduced, nullptr); }
};
thread_local IndexScratch s_index;

// Baillie's P for an odd N >= 3: 1 with *pllP set, 0 when N is a square or
// a P*P - 4 shares a proper factor with N (N composite).
int iBaillieP(const mpz_t mpzN, int64_t* pllP) {
  if (mpz_perfect_square_p(mpzN)) return 0;
  for (int64_t llP = 3;; ++llP) {
    const int64_t llD = llP * llP - 4;
    const int iJ = mpz_si_kronecker(static_cast<long>(llD), mpzN);
    if (iJ == -1) {
      *pllP = llP;
      return 1;
    }
    if (iJ == 0 && mpz_cmp_ui(mpzN, mpz_gcd_ui(nullptr, mpzN, static_cast<unsigned long>(llD))) > 0)
      return 0;
  }
}

// Method A* for an odd N >= 3: -1 with *pllP, *pllQ set, or the verdict
// of Selfridge's exits (square, proper factor).
int iMethodAStar(const mpz_t mpzN, int64_t* pllP, int64_t* pllQ) {
  int32_t lD, lQ;
  const int iExit = iSelfridgeExits(mpzN, &lD, &lQ);
  if (iExit >= 0) return iExit;
  *pllP = lQ == -1 ? 5 : 1;
  *pllQ = lQ == -1 ? 5 : lQ;
  return -1;
}

// (x, y) = (V_k, V_{k+1}) of (P, 1) by the V ladder: a 0 bit gives
// (V_2j, V_2j+1) = (V_j^2 - 2, V_j V_j+1 - P), a 1 bit
// (V_2j+1, V_2j+2) = (V_j V_j+1 - P, V_j+1^2 - 2).
template <class A>
void vVLadder(const A& a, const mpz_t mpzK, int64_t llP, typename A::E& x, typename A::E& y) {
  typename A::E p, two, t;
  a.set(p, llP);
  a.set(two, 2);
  a.copy(x, two);
  a.copy(y, p);
  for (size_t i = mpz_sizeinbase(mpzK, 2); i-- > 0;) {
    a.mul(t, x, y);
    a.sub(t, t, p);
    if (mpz_tstbit(mpzK, i)) {
      a.mul(y, y, y);
      a.sub(y, y, two);
      a.copy(x, t);
    } else {
      a.mul(x, x, x);
      a.sub(x, x, two);
      a.copy(y, t);
    }
  }
}

// 1 when V_{N+1} = 2Q fails modulo a prime factor p < N of N below 1000
// that does not divide Q, so that it fails modulo N.  The Lucas-V test is
// this congruence, and the almost extra strong condition (Q = 1) implies
// it: V_d = +-2 gives V_2d = 2, V_{d 2^r} = 0 gives V_{d 2^(r+1)} = -2 and
// then 2, and V_2k = V_k^2 - 2 keeps 2 up to V_{N+1}.  Modulo p the roots
// of x^2 - P x + Q are units of the field of p^2 elements, so V_k repeats
// with period dividing p^2 - 1 and the index is reduced first.  The primes
// go up while the screen pays (catalogue_arith.h).
int iLucasVScreenRejects(const mpz_t mpzN, int64_t llP, int64_t llQ) {
  const SmallFactors& factors = smallFactorsOf(mpzN);
  for (int i = 0; i < factors.nCount; ++i) {
    const uint64_t ullPrime = factors.aulPrime[i];
    if (!bScreenPays(ullPrime * ullPrime - 1, mpz_sizeinbase(mpzN, 2))) break;
    if (mpz_cmp_ui(mpzN, ullPrime) <= 0 || llQ % static_cast<int64_t>(ullPrime) == 0) continue;
    const ModSmall a(ullPrime);
    mpz_add_ui(s_index.mpzK, mpzN, 1);
    vReducedIndex(s_index.mpzReduced, s_index.mpzK, ullPrime * ullPrime - 1);
    ModSmall::E u, v, qk, want;
    vLucasUVQ(a, s_index.mpzReduced, llP, llQ, u, v, qk);
    a.set(want, 2 * llQ);
    if (!a.eq(v, want)) return 1;
  }
  return 0;
}

// The almost extra strong condition for (P, 1), N + 1 = d 2^s: V_d = +-2,
// or V_{d 2^r} = 0 for some 0 <= r < s - 1.
template <class A>
int iAlmostExtraStrongOn(const A& a, const mpz_t mpzN, int64_t llP) {
  mpz_add_ui(s_index.mpzK, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(s_index.mpzK, 0);
  mpz_tdiv_q_2exp(s_index.mpzK, s_index.mpzK, ulS);
  typename A::E v, w, two, minusTwo;
  vVLadder(a, s_index.mpzK, llP, v, w);
  a.set(two, 2);
  a.set(minusTwo, -2);
  if (a.eq(v, two) || a.eq(v, minusTwo)) return 1;
  for (mp_bitcnt_t r = 0; r + 1 < ulS; ++r) {
    if (a.zero(v)) return 1;
    a.mul(v, v, v);
    a.sub(v, v, two);
  }
  return 0;
}

// The terms of (P, Q) that the Lucas-V and the strengthened test examine,
// N + 1 = d 2^s: whether the strong condition holds (U_d = 0 or
// V_{d 2^r} = 0, 0 <= r < s), whether V_{N+1} = 2Q, and whether
// Q^((N+1)/2) = Q (Q/N).
struct AStarTerms {
  bool bStrong, bV, bEuler;
};

template <class A>
AStarTerms termsOn(const A& a, const mpz_t mpzN, int64_t llP, int64_t llQ) {
  mpz_add_ui(s_index.mpzK, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(s_index.mpzK, 0);
  mpz_tdiv_q_2exp(s_index.mpzK, s_index.mpzK, ulS);
  typename A::E u, v, qk, qHalf{}, t, want;
  vLucasUVQ(a, s_index.mpzK, llP, llQ, u, v, qk);
  AStarTerms terms{a.zero(u), false, false};
  // r runs to s: V_{d 2^r} = V_{d 2^(r-1)}^2 - 2 Q^(d 2^(r-1)).
  for (mp_bitcnt_t r = 1; r <= ulS; ++r) {
    if (a.zero(v)) terms.bStrong = true;
    a.mul(t, v, v);
    a.add(v, qk, qk);
    a.sub(v, t, v);
    if (r == ulS) a.copy(qHalf, qk);  // Q^(d 2^(s-1)) = Q^((N+1)/2)
    a.mul(qk, qk, qk);
  }
  a.set(want, 2 * llQ);
  terms.bV = a.eq(v, want);
  a.set(want, llQ * mpz_si_kronecker(static_cast<long>(llQ), mpzN));
  terms.bEuler = a.eq(qHalf, want);
  return terms;
}

AStarTerms aStarTerms(const mpz_t mpzN, int64_t llP, int64_t llQ) {
  AStarTerms terms{};
  iWithArith(mpzN, [&](const auto& a) {
    terms = termsOn(a, mpzN, llP, llQ);
    return 0;
  });
  return terms;
}

}  // namespace
}  // namespace quorvel

int iExtraStrongLucasBaillie(const mpz_t mpzN) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  int64_t llP;
  if (!quorvel::iBaillieP(mpzN, &llP)) return 0;
  // (D/N) = -1: the extra strong ladder's index is N + 1 and its condition
  // this test's (V_d = 0 is its r = 0).
  if (quorvel::iLucasScreenRejects(mpzN, {quorvel::kConditionExtraStrong, llP, 1, -1})) return 0;
  return quorvel::iExtraStrongLucasVLadder(mpzN, llP, -1, 0);
}

int iAlmostExtraStrongLucas(const mpz_t mpzN) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  int64_t llP;
  if (!quorvel::iBaillieP(mpzN, &llP)) return 0;
  if (quorvel::iLucasVScreenRejects(mpzN, llP, 1)) return 0;
  return quorvel::iWithArith(
      mpzN, [&](const auto& a) { return quorvel::iAlmostExtraStrongOn(a, mpzN, llP); });
}

int iLucasV(const mpz_t mpzN) {
  int64_t llP, llQ;
  const int iExit = quorvel::iMethodAStar(mpzN, &llP, &llQ);
  if (iExit >= 0) return iExit;
  if (quorvel::iLucasVScreenRejects(mpzN, llP, llQ)) return 0;
  return quorvel::aStarTerms(mpzN, llP, llQ).bV;
}

int iBFW(const mpz_t mpzN) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  // 1: proven prime; 2 or more: a factor; 0: undecided.
  const uint32_t ulDiv = ulPrmDiv(mpzN, 1000);
  if (ulDiv == 1) return 1;
  if (ulDiv >= 2) return 0;
  if (!iMillerRabin(mpzN, 2)) return 0;
  int64_t llP, llQ;
  const int iExit = quorvel::iMethodAStar(mpzN, &llP, &llQ);
  if (iExit >= 0) return iExit;
  const quorvel::AStarTerms terms = quorvel::aStarTerms(mpzN, llP, llQ);
  return terms.bStrong && terms.bV && terms.bEuler;
}
