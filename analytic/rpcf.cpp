// analytic/rpcf.cpp - Riemann's prime-counting function R(x) by Gram's series
//   R(x) = 1 + sum_{k>=1} L^k / (k * k! * zeta(k + 1)),  L = ln x,
// an entire function of L whose terms are all positive, with the zeta
// values at the integers taken from the table ldZ.
//
// The terms grow while k < L and then fall off, so the series needs a
// little more than L terms before they drop below the last place of the
// sum: 60 at 10^6, some 12,300 at the largest long double (the counts of
// docs/analytic.md).  At such x the rounding of L itself decides the
// accuracy: R changes by the relative amount dL when L changes by dL, and
// L = 11356 rounded to 64 bits is off by up to 4.4e-16.  So L is carried
// as a pair Lhi + Llo
// (e ln 2 with ln 2 in two parts, plus ln m for x = m 2^e), the series is
// summed in Lhi, and Llo enters through the derivative,
//   R(Lhi + Llo) = R(Lhi) + Llo * (1/Lhi) * sum_k k * t_k  (+ O(Llo^2)),
// with t_k the k-th term.  The sums are compensated (Neumaier), so the
// thousands of terms add no more than a unit of rounding.
#include "analytic.h"

#include <cmath>

#include "numerics.h"

namespace {

constexpr long double kEpsilon = 0x1p-63L;
constexpr long double kR2 = 1.5410090161871318833L;  // R(2)
// ln 2 = kLn2Hi + kLn2Lo; kLn2Hi has 48 significant bits, so e * kLn2Hi is
// exact for every binary exponent e of a long double.
constexpr long double kLn2Hi = 0x1.62e42fefa39ep-1L;
constexpr long double kLn2Lo = 0xF35793C7673007E6p-113L;
// Beyond every term count a finite x needs (12,332 at LDBL_MAX).
constexpr int kMaxTerms = 20000;

// Neumaier's compensated sum: s + c carries the exact sum of the terms up
// to a rounding of c.
struct Sum {
  long double ldS;
  long double ldC;
};

void vAdd(Sum& sum, long double ldTerm) {
  const long double t = sum.ldS + ldTerm;
  if (std::fabs(sum.ldS) >= std::fabs(ldTerm)) {
    sum.ldC += (sum.ldS - t) + ldTerm;
  } else {
    sum.ldC += (ldTerm - t) + sum.ldS;
  }
  sum.ldS = t;
}

}  // namespace

long double ldRPCF(long double x) {
  if (x < 2) return 0;
  if (x == 2) return kR2;
  // R(+inf) = +inf and a NaN stays NaN; the series would only carry them.
  if (std::isnan(x) || std::isinf(x)) return x;

  // x = m * 2^e with m in [sqrt(1/2), sqrt(2)), so ln m is small and
  // __LOGL gives it to within a unit of 2^-64 relative.
  int e = 0;
  long double m = std::frexp(x, &e);  // m in [1/2, 1)
  if (m < 0.70710678118654752440L) {
    m *= 2;
    --e;
  }
  const long double ldE = e;
  const long double ldA = ldE * kLn2Hi;  // exact
  const long double ldB = __LOGL(m);
  const long double ldLHi = ldA + ldB;
  // The rounding error of the sum (|ldA| >= |ldB| unless e = 0, when ldA
  // is 0 and the error is 0 too), and the low part of e ln 2.
  const long double ldLLo = ((ldA - ldLHi) + ldB) + ldE * kLn2Lo;

  Sum sum = {0, 0};        // sum of t_k / zeta(k + 1)
  Sum sumWeighted = {0, 0};  // sum of k * t_k / zeta(k + 1)
  long double t = ldLHi;   // L^k / (k * k!)
  vAdd(sum, t / ldZeta(2));
  vAdd(sumWeighted, t / ldZeta(2));
  for (int k = 2; k < kMaxTerms; ++k) {
    const long double ldK = k;
    t = t * ((ldK - 1) * ((ldLHi / ldK) / ldK));
    const long double u = k <= 64 ? t / ldZ[k + 1] : t;  // zeta(66...) = 1
    vAdd(sum, u);
    vAdd(sumWeighted, ldK * u);
    if (u < kEpsilon * 0x1p-4L * sum.ldS) break;
  }
  const long double ldSum = sum.ldS + sum.ldC;
  const long double ldSlope = (sumWeighted.ldS + sumWeighted.ldC) / ldLHi;
  return 1 + (ldSum + ldLLo * ldSlope);
}
