// analytic/zeta.cpp - the Riemann zeta function for real x >= 0 and at the
// negative even integers, with the process-wide table ldZ of its values at
// the integers.
//
// Away from the integers zeta is summed from the alternating Dirichlet eta
// series, eta(x) = sum_{n>=1} (-1)^(n-1) n^-x = (1 - 2^(1-x)) zeta(x), which
// converges for x > 0 (the pole of zeta at 1 is the zero of 1 - 2^(1-x)).
#include "analytic.h"

#include <locale.h>

#include <cstdio>

#include "analytic/zeta_table.h"
#include "numerics.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

// The eta series takes at most the terms n = 2 to kMaxNumTerms - 1.
constexpr int kMaxNumTerms = 1000;
constexpr long double kEpsilon = 0x1p-63L;

// The domain message, with x written in the C locale whatever the host's
// (a decimal-comma locale would print "-1,000000000000000e+00").
[[noreturn]] void vFatalDomain(long double x) {
  const locale_t locC = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t locSaved = locC ? uselocale(locC) : nullptr;
  char szX[32];
  std::snprintf(szX, sizeof szX, "%.15le", static_cast<double>(x));
  if (locSaved) uselocale(locSaved);
  if (locC) freelocale(locC);
  vFatal("\n ERROR: x=%s passed to ldZeta; domain is x >= 0\n", szX);
}

}  // namespace

long double ldZ[66];

void vDefineZetaArray(void) {
  if (ldZ[0] != 0) return;
  for (int k = 2; k <= 65; ++k) ldZ[k] = quorvel::kZetaAtInteger[k];
  ldZ[0] = -0.5L;  // last: a nonzero entry 0 marks the table as filled
}

long double ldZeta(long double x) {
  if (x == 1) {
    vFatal("\n ERROR: ldZeta called with illegal argument x=1 (singularity)\n");
  }
  if (x < 0 && __FLOORL(x / 2) == x / 2) return 0;  // the trivial zeros
  if (x == 0) return -0.5L;
  if (x < 0) vFatalDomain(x);

  if (ldZ[0] != -0.5L) vDefineZetaArray();
  if (x > 1 && x < 66 && __FLOORL(x) == x) return ldZ[static_cast<int>(x)];
  // Beyond 65, zeta(x) - 1 < 2^-65 is below half a unit in the last place.
  if (x > 65) return 1;

  // Partial sums of an alternating series with decreasing terms bracket its
  // limit, so the mean of the last two is the better estimate when the term
  // limit, not the tolerance, ends the sum (x below about 6.3).
  long double S = 1;
  long double ldSPrev = S;
  long double ldSign = -1;
  for (int n = 2; n < kMaxNumTerms; ++n) {
    ldSPrev = S;
    const long double T = ldSign * __POWL(n, -x);
    S = S + T;
    if (__FABSL(T) < kEpsilon) break;
    ldSign = -ldSign;
  }
  return ((ldSPrev + S) / 2) / (1 - __POWL(2, 1 - x));
}
