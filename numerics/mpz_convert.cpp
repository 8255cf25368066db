// numerics/mpz_convert.cpp - conversions between GMP numbers and machine
// types: unsigned 64-bit integers, long double (through the decimal reader
// ___strtold), double-precision floats, a comparison with a long double,
// and e^x and x^y rounded into an integer.  (The readers that accept a
// leading "+" are in leading_plus.cpp.)
#include "numerics.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/c_locale.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

// With 64-bit limbs a value below 2^64 is at most one limb, and a GMP
// unsigned long holds any 64-bit value.
static_assert(GMP_NUMB_BITS == 64, "one limb must hold 64 bits");
static_assert(ULONG_MAX >= UINT64_MAX, "unsigned long must hold 64 bits");

uint64_t __mpz_get_ull(const mpz_t mpzN) {
  if (mpz_sgn(mpzN) < 0 || mpz_size(mpzN) > 1) {
    std::string strN(mpz_sizeinbase(mpzN, 10) + 2, '\0');
    mpz_get_str(&strN[0], 10, mpzN);
    vFatal("\n\n ERROR: Domain error in __mpz_get_ull:\nmpz=%s\n\n",
           strN.c_str());
  }
  return mpz_size(mpzN) == 0 ? 0 : mpz_getlimbn(mpzN, 0);
}

void __mpz_set_ull(mpz_t mpzResult, uint64_t ullN) {
  mpz_set_ui(mpzResult, ullN);
}

long double __mpz_get_ld(const mpz_t mpzN) {
  // Digits, a sign and the NUL.
  std::vector<char> szN(mpz_sizeinbase(mpzN, 10) + 2);
  mpz_get_str(szN.data(), 10, mpzN);
  return ___strtold(szN.data(), nullptr);
}

long double __mpf_get_ld(const mpf_t mpfX) {
  // "%.25Fe" is a sign, 26 digits, a point and an exponent: the float
  // rounded to 26 significant digits, well within 64 characters.
  static char sz[64];
  // In the C locale, so that the point is the one ___strtold reads.
  const locale_t locSaved = uselocale(quorvel::locC());
  gmp_snprintf(sz, sizeof sz, "%.25Fe", mpfX);
  uselocale(locSaved);
  return ___strtold(sz, nullptr);
}

void __mpf_set_ld2(mpf_t mpfResult, long double x) {
  // A GMP float has no NaN; it is read as 0.  Values beyond the double range,
  // infinities included, are clamped to the largest finite double.
  if (std::isnan(x)) {
    mpf_set_ui(mpfResult, 0);
    return;
  }
  if (x > DBL_MAX) x = DBL_MAX;
  if (x < -DBL_MAX) x = -DBL_MAX;
  mpf_set_d(mpfResult, static_cast<double>(x));
}

int __mpz_cmp_ld(const mpz_t mpzN, long double x) {
  const int iSign = mpz_sgn(mpzN);
  if (iSign < 0 && x >= 0) return -1;
  if (iSign >= 0 && x < 0) return 1;
  if (x == 0) return iSign;
  // The infinities lie beyond every integer.  A NaN is placed as IEEE 754's
  // total order places it: a NaN with the sign bit clear above +infinity,
  // one with the sign bit set below -infinity.
  if (std::isinf(x) || std::isnan(x)) return std::signbit(x) ? 1 : -1;
  // x rounded to an integer (and to at most 21 significant digits); room for
  // its bits: the binary exponent of x, at least one limb.
  int iExponent = 0;
  std::frexp(x, &iExponent);
  mpz_t mpzX;
  mpz_init2(mpzX, iExponent > 64 ? static_cast<mp_bitcnt_t>(iExponent) : 64);
  __mpz_set_ld(mpzX, x);
  const int iCmp = mpz_cmp(mpzN, mpzX);
  mpz_clear(mpzX);
  return iCmp;
}

void __mpz_expl(mpz_t mpzResult, long double x) {
  // __EXPL has no guard: t = x log2 e, 2^(t - floor t) * 2^floor t.  Above
  // ln of the largest long double (11356.52...) the value is +infinity,
  // which no integer holds.
  const long double ldE = __EXPL(x);
  if (!std::isfinite(ldE)) vFatal("\n ERROR: Non-finite result in __mpz_expl.\n\n");
  __mpz_set_ld(mpzResult, ldE);
}

void __mpz_powl(mpz_t mpzResult, long double ldBase, long double ldExponent) {
  if (ldBase <= 0) vFatal("\n ERROR: Domain error (base <= 0) in __mpz_powl.\n\n");
  // With the base positive, __POWL's guard cannot trip: it evaluates
  // 2^(exponent log2 base) as e^x above does.
  const long double ldP = __POWL(ldBase, ldExponent);
  if (!std::isfinite(ldP)) vFatal("\n ERROR: Non-finite result in __mpz_powl.\n\n");
  __mpz_set_ld(mpzResult, ldP);
}
