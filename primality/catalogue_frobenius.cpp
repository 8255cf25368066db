// primality/catalogue_frobenius.cpp - the catalogue's tests by a power of x
// in a ring Z_N[x]/(f): the Frobenius test for f = x^2 - x - 1 and the
// Perrin test, whose sequence is the trace of x^n for f = x^3 - x - 1.
//
// Frobenius (Crandall and Pomerance, Prime Numbers, 2nd ed., 3.6.5): for
// x^2 - a x + b with discriminant 5 (a = 1, b = -1), N with
// gcd(N, 2 b 5) = 1 is a Frobenius probable prime when x^N = a - x (if
// (5/N) = -1) or x^N = x (if (5/N) = 1) in Z_N[x]/(x^2 - x - 1).
//
// Perrin: A(0) = 3, A(1) = 0, A(2) = 2, A(n) = A(n-2) + A(n-3) is the sum
// of the n-th powers of the roots of x^3 - x - 1, that is the trace of x^n:
// with x^n = c0 + c1 x + c2 x^2, A(n) = 3 c0 + 0 c1 + 2 c2.  The test asks
// A(N) = 0 (mod N), for every N >= 2, the even ones included (OEIS A013998
// lists even pseudoprimes).
#include <gmp.h>

#include "primality.h"
#include "primality/catalogue_arith.h"
#include "primality/opening.h"
#include "primality/small_factors.h"

namespace quorvel {
namespace {

// x^N in Z_N[x]/(x^2 - x - 1) as c0 + c1 x, left to right from x: with
// x^2 = x + 1, (c0 + c1 x)^2 = (c0^2 + c1^2) + (2 c0 c1 + c1^2) x and
// (c0 + c1 x) x = c1 + (c0 + c1) x.
template <class A>
int iFrobeniusOn(const A& a, const mpz_t mpzN, int iEps) {
  typename A::E c0, c1, s0, s1, t;
  a.set(c0, 0);
  a.set(c1, 1);
  for (size_t i = mpz_sizeinbase(mpzN, 2) - 1; i-- > 0;) {
    a.mul(s0, c0, c0);
    a.mul(t, c1, c1);
    a.mul(s1, c0, c1);
    a.add(s1, s1, s1);
    a.add(c1, s1, t);
    a.add(c0, s0, t);
    if (mpz_tstbit(mpzN, i)) {
      a.add(t, c0, c1);
      a.copy(c0, c1);
      a.copy(c1, t);
    }
  }
  // x^N = x, or x^N = 1 - x.
  typename A::E want0, want1;
  a.set(want0, iEps == 1 ? 0 : 1);
  a.set(want1, iEps == 1 ? 1 : -1);
  return a.eq(c0, want0) && a.eq(c1, want1);
}

// A(N) mod N from x^N in Z_N[x]/(x^3 - x - 1): with x^3 = x + 1 and
// x^4 = x^2 + x, the square of c0 + c1 x + c2 x^2 has
// e0 = c0^2, e1 = 2 c0 c1, e2 = c1^2 + 2 c0 c2, e3 = 2 c1 c2, e4 = c2^2 and
// reduces to (e0 + e3) + (e1 + e3 + e4) x + (e2 + e4) x^2; the product by
// x is c2 + (c0 + c2) x + c1 x^2.
template <class A>
int iPerrinOn(const A& a, const mpz_t mpzN) {
  typename A::E c0, c1, c2, e0, e1, e2, e3, e4, t;
  a.set(c0, 0);
  a.set(c1, 1);
  a.set(c2, 0);
  for (size_t i = mpz_sizeinbase(mpzN, 2) - 1; i-- > 0;) {
    a.mul(e0, c0, c0);
    a.mul(e1, c0, c1);
    a.add(e1, e1, e1);
    a.mul(e2, c1, c1);
    a.mul(t, c0, c2);
    a.add(t, t, t);
    a.add(e2, e2, t);
    a.mul(e3, c1, c2);
    a.add(e3, e3, e3);
    a.mul(e4, c2, c2);
    a.add(c0, e0, e3);
    a.add(c1, e1, e3);
    a.add(c1, c1, e4);
    a.add(c2, e2, e4);
    if (mpz_tstbit(mpzN, i)) {
      a.add(t, c0, c2);
      a.copy(c0, c2);
      a.copy(c2, c1);
      a.copy(c1, t);
    }
  }
  // 3 c0 + 2 c2.
  a.add(t, c0, c0);
  a.add(t, t, c0);
  a.add(t, t, c2);
  a.add(t, t, c2);
  return a.zero(t);
}

struct IndexScratch {
  mpz_t mpzReduced;
  IndexScratch() { mpz_init(mpzReduced); }
  ~IndexScratch() { mpz_clear(mpzReduced); }
};
thread_local IndexScratch s_index;

// 1 when the test's congruence fails modulo a prime factor p < N of N below
// 1000, so that it fails modulo N.  The ring modulo p is a product of
// fields whenever p does not divide the discriminant (5 and -23), and x is a
// unit (f(0) = -1), so x^k modulo p repeats with a period dividing the
// exponent of the unit group: p^2 - 1 for the quadratic, and for the cubic
// lcm(p - 1, p^2 - 1, p^3 - 1) = (p^2 - 1)(p^2 + p + 1).  The exponent N is
// reduced by it first.  The primes go up while the screen pays
// (catalogue_arith.h).
template <class Fn>
int iRingScreenRejects(const mpz_t mpzN, uint64_t ullSkip, bool bCubic, Fn holdsModPrime) {
  const SmallFactors& factors = smallFactorsOf(mpzN);
  for (int i = 0; i < factors.nCount; ++i) {
    const uint64_t p = factors.aulPrime[i];
    if (mpz_cmp_ui(mpzN, p) <= 0 || p == ullSkip) continue;
    const uint64_t ullPeriod = bCubic ? (p * p - 1) * (p * p + p + 1) : p * p - 1;
    if (!bScreenPays(ullPeriod, mpz_sizeinbase(mpzN, 2))) break;
    vReducedIndex(s_index.mpzReduced, mpzN, ullPeriod);
    if (!holdsModPrime(ModSmall(p), s_index.mpzReduced)) return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quorvel

int iFrobenius5(const mpz_t mpzN) {
  const int iOpening = quorvel::iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  // gcd(N, 2 b D) = gcd(N, 10) = 1 for the odd N unless 5 divides N: then
  // N is 5 (prime) or has the proper factor 5.
  if (mpz_divisible_ui_p(mpzN, 5)) return mpz_cmp_ui(mpzN, 5) == 0;
  const int iEps = mpz_ui_kronecker(5, mpzN);
  if (quorvel::iRingScreenRejects(mpzN, 5, false, [&](const quorvel::ModSmall& a, const mpz_t mpzE) {
        return quorvel::iFrobeniusOn(a, mpzE, iEps);
      }))
    return 0;
  return quorvel::iWithArith(mpzN,
                             [&](const auto& a) { return quorvel::iFrobeniusOn(a, mpzN, iEps); });
}

int iPerrin(const mpz_t mpzN) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (quorvel::iRingScreenRejects(mpzN, 23, true, [](const quorvel::ModSmall& a, const mpz_t mpzE) {
        return quorvel::iPerrinOn(a, mpzE);
      }))
    return 0;
  return quorvel::iWithArith(mpzN, [&](const auto& a) { return quorvel::iPerrinOn(a, mpzN); });
}
