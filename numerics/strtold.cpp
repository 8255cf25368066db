// numerics/strtold.cpp - the decimal reader ___strtold.
//
// The runtime's strtold rounds a halfway text to even.  This reader rounds
// it away from zero instead: GMP reads the text's first word into a 512-bit
// float, the magnitude is normalised to m * 2^e with 1 <= m < 2, and the
// 64-bit significand is floor(m * 2^63 + 1/2).  The runtime's value is the
// fallback for every text GMP does not take, and its end pointer is always
// the one reported.
#include "numerics.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "numerics/ld_fields.h"

namespace {

// Base-2 exponents of normal long doubles: 2^-16382 up to just below 2^16384.
constexpr long kExpMin = -16382;
constexpr long kExpMax = 16383;

bool bGraphic(char ch) { return std::isgraph(static_cast<unsigned char>(ch)); }

}  // namespace

long double ___strtold(const char* szText, char** pszEnd) {
  // Work areas kept for the life of the process, so that repeated reading
  // allocates nothing new.  szLocal grows to the longest word met: a long
  // number text is read whole rather than cut.
  static int iFirst = 1;
  static std::string szLocal;
  static mpf_t mpf, mpf2, mpf3, mpf4, mpf5, mpfHalf;

  if (!szText || !*szText) return 0.0L;

  // Only this call writes the end pointer: it reports where the runtime's
  // reading stopped, whichever value is returned.
  const long double ldFallback = std::strtold(szText, pszEnd);

  if (iFirst) {
    mpf_init2(mpf, 512);
    mpf_init2(mpf2, 512);
    mpf_init2(mpf3, 512);
    mpf_init2(mpf4, 512);
    mpf_init2(mpf5, 512);
    mpf_init2(mpfHalf, 32);
    mpf_set_ui(mpfHalf, 1);
    mpf_div_2exp(mpfHalf, mpfHalf, 1);
    iFirst = 0;
  }

  // The first blank-delimited word of the text.
  const char* pchStart = szText;
  while (*pchStart && !bGraphic(*pchStart)) ++pchStart;
  const char* pchStop = pchStart;
  while (*pchStop && bGraphic(*pchStop)) ++pchStop;
  szLocal.assign(pchStart, pchStop);

  const int iStatus = __mpf_set_str(mpf, &szLocal[0], 10);  // a leading "+" allowed
  // GMP's zero carries no sign: "-0" keeps the runtime's -0.
  if (iStatus != 0 || mpf_sgn(mpf) == 0) return ldFallback;

  // |value| = mpf2 * 2^e with 1 <= mpf2 < 2, one bit at a time.  The walk
  // stops once e has left the normal range (the runtime's overflow, zero or
  // subnormal is the result then), so a text such as "1e-99999999999"
  // does not take billions of steps.
  mpf_abs(mpf2, mpf);
  long e = 0;
  if (mpf_cmp_ui(mpf2, 1) > 0) {
    while (mpf_cmp_ui(mpf2, 2) >= 0 && e <= kExpMax) {
      mpf_div_2exp(mpf2, mpf2, 1);
      ++e;
    }
  } else {
    // e may end one below kExpMin: the rounding below can still carry the
    // value up to 2^-16382.
    while (mpf_cmp_ui(mpf2, 1) < 0 && e >= kExpMin - 1) {
      mpf_mul_2exp(mpf2, mpf2, 1);
      --e;
    }
  }
  if (e > kExpMax || e < kExpMin - 1) return ldFallback;

  // M = floor(mpf2 * 2^63 + 1/2): to nearest, ties away from zero.
  mpf_mul_2exp(mpf2, mpf2, 63);
  mpf_add(mpf2, mpf2, mpfHalf);
  mpf_floor(mpf2, mpf2);

  // High and low 32-bit halves of M.  M = 2^64 means the value lay within
  // half a unit of 2^(e+1): the significand becomes 2^63, one binade up.
  mpf_div_2exp(mpf3, mpf2, 32);
  mpf_floor(mpf3, mpf3);
  uint64_t ullM;
  if (mpf_cmp_ui(mpf3, 0xFFFFFFFFul) > 0) {
    ullM = 0x8000000000000000ull;
    ++e;
  } else {
    mpf_mul_2exp(mpf4, mpf3, 32);
    mpf_sub(mpf5, mpf2, mpf4);
    ullM = (static_cast<uint64_t>(mpf_get_ui(mpf3)) << 32) |
           static_cast<uint64_t>(mpf_get_ui(mpf5));
  }
  if (e > kExpMax || e < kExpMin) return ldFallback;

  return ldJoin(ullM, static_cast<uint32_t>(e + 16383), mpf_sgn(mpf) < 0);
}
