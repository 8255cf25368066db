// analytic/logint.cpp - the logarithmic integral li(x) with the
// Hardy-Littlewood estimates for twin primes, prime triplets and prime
// quadruplets.
//
// With L = ln x and Ik(x) = integral from 2 to x of dt / (ln t)^k, only I4 is
// summed as a series; I3, I2 and li follow by integration by parts:
//   I3(x) = x / L^3 - 2 / ln^3 2 + 3 I4(x),
//   I2(x) = x / L^2 - 2 / ln^2 2 + 2 I3(x),
//   li(x) = x / L   - 2 / ln 2   + I2(x) + li(2).
// Substituting t = e^u, I4 is the integral of e^u / u^4 du from ln 2 to L.
// Integrating the Laurent series e^u / u^4 = sum_{n>=0} u^(n-4) / n! term by
// term gives the antiderivative
//   F(u) = ln(u)/6 - 1/(3u^3) - 1/(2u^2) - 1/(2u) + sum_{k>=1} u^k / (k (k+3)!),
// so I4(x) = F(L) - F(ln 2), the two power series summed side by side.
#include "analytic.h"

#include <cmath>

#include "numerics.h"

namespace {

// Each decimal below is the value the computation uses; the compiler turns
// it into the nearest long double.
constexpr long double kLi2 = 1.0451637801174927849L;        // li(2)
constexpr long double k2OverLn2 = 2.8853900817779268148L;   // 2 / ln 2
constexpr long double k2OverLn2Sq = 4.162737962011215596L;  // 2 / ln^2 2
constexpr long double k2OverLn2Cu = 6.005561414313810887L;  // 2 / ln^3 2
constexpr long double kHalfOverLn2 = 0.7213475204444817037L;     // 1/(2 ln 2)
constexpr long double kHalfOverLn2Sq = 1.040684490502803899L;    // 1/(2 ln^2 2)
constexpr long double kThirdOverLn2Cu = 1.0009269023856351479L;  // 1/(3 ln^3 2)
// ln 2 / 24: the first lower-limit term (ln 2)^1 / (1 * 4!) of the series.
constexpr long double kFirstLowerTerm = 0.028881132523331054559L;
// Twice the twin-prime constant, and the Hardy-Littlewood constants for
// prime triplets and prime quadruplets.
constexpr long double kTwinConst = 1.3203236316937391479L;
constexpr long double kTripletConst = 2.8582485957192204325L;
constexpr long double kQuadrupletConst = 4.151180863237415757L;
// The long double nearest ln 2.
constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
// Summation tolerance 2^-63, one unit in the last place of 1.
constexpr long double kEpsilon = 0x1p-63L;

}  // namespace

long double ldLogInt(long double x, long double* pldTwins,
                     long double* pldTriplets, long double* pldQuadruplets) {
  *pldTwins = 0;
  *pldTriplets = 0;
  if (x < 2) {
    *pldQuadruplets = 0;
    return 0;
  }
  if (x == 2) {
    *pldQuadruplets = 0;
    return kLi2;
  }
  // +inf and NaN would never meet the end condition of the series below
  // (inf > inf and comparisons with NaN are false); li(+inf) = +inf and the
  // estimates are infinite too, a NaN stays NaN.
  if (std::isnan(x) || std::isinf(x)) {
    *pldTwins = x;
    *pldTriplets = x;
    *pldQuadruplets = x;
    return x;
  }

  const long double L = __LOGL(x);
  const long double L2 = L * L;
  const long double L3 = L2 * L;

  // F(L) without its series, less F(ln 2) without its series.
  long double S = -1 / (3 * L3) + kThirdOverLn2Cu - 1 / (L2 + L2) +
                  kHalfOverLn2Sq - 1 / (L + L) + kHalfOverLn2 +
                  __LOGL(L / kLn2) / 6;

  // The k-th upper term h = L^k / (k (k+3)!) and lower term g, the same in
  // ln 2; each follows from the previous by the factor u * k / ((k+1)(k+4)).
  // The lower terms fall off fast and are dropped once they no longer
  // reach the last place of the sum.
  long double h = L / 24;
  long double g = kFirstLowerTerm;
  long double ldK = 1;
  for (;;) {
    S = S + (h - g);
    const long double m = ldK / ((ldK + 1) * (ldK + 4));
    h = h * (L * m);
    if (kEpsilon * S > h) break;
    ldK = ldK + 1;
    if (g > kEpsilon * S) {
      g = g * (m * kLn2);
    } else {
      g = 0;
    }
  }
  *pldQuadruplets = kQuadrupletConst * S;

  const long double ldI3 = x / L3 + S * 3 - k2OverLn2Cu;
  *pldTriplets = kTripletConst * ldI3;

  const long double ldI2 = x / L2 + ldI3 * 2 - k2OverLn2Sq;
  *pldTwins = kTwinConst * ldI2;

  return ldI2 + x / L - k2OverLn2 + kLi2;
}

long double ldLi(long double x) {
  long double ldTwins, ldTriplets, ldQuadruplets;
  return ldLogInt(x, &ldTwins, &ldTriplets, &ldQuadruplets);
}
