// analytic/rpcf.cpp - Riemann's prime-counting function R(x) by Gram's series
//   R(x) = 1 + sum_{k>=1} (ln x)^k / (k * k! * zeta(k + 1)),
// an entire function of ln x whose terms are all positive, with the zeta
// values at the integers taken from the table ldZ through ldZeta.
#include "analytic.h"

#include <cmath>

#include "numerics.h"

long double ldRPCF(long double x) {
  // The running index k stays below iMaxNumTerms: at most 999 terms.
  constexpr int iMaxNumTerms = 1000;
  constexpr long double kldEpsilon = 0x1p-63L;
  constexpr long double kldR2 = 1.5410090161871318833L;  // R(2)

  if (x < 2) return 0;
  if (x == 2) return kldR2;
  // R(+inf) = +inf and a NaN stays NaN; the series would only carry them
  // through all 999 terms.
  if (std::isnan(x) || std::isinf(x)) return x;

  const long double L = __LOGL(x);
  long double ldSum = L / ldZeta(2);
  long double t = L;  // L^k / (k * k!)
  for (int k = 2; k < iMaxNumTerms; ++k) {
    const long double ldK = k;
    t = t * ((ldK - 1) * ((L / ldK) / ldK));
    const long double u = t / ldZeta(ldK + 1);
    ldSum = ldSum + u;
    if (u / (1 + ldSum) < kldEpsilon) break;
  }
  return 1 + ldSum;
}
