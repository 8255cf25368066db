// numerics/ld_convert.cpp - long double to GMP float, to text, to GMP integer.
//
// The float conversion takes the 80-bit fields apart and rebuilds the value
// with exact power-of-two scalings, so a float of 64 or more bits of
// precision holds the long double exactly.  Text comes from GMP's formatted
// output of such a float; the integer conversion reads that text back, so
// it keeps the 21 significant digits GMP writes for a float of default
// precision.  GMP writes and reads the decimal point of the current locale,
// so both happen with the thread in the C locale.
#include "numerics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numerics/c_locale.h"
#include "numerics/ld_fields.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

constexpr size_t kFormatMax = 128;
const char kDefaultFormat[] = "%.19Fe";

bool bNonFinite(long double x) {
  return quorvel::ldfSplit(x).ulExponent == quorvel::kExpInfNaN;
}

// Prepares the format for gmp_sprintf from a caller's long-double format.
// The caller's text is taken only when it is shorter than 128 characters
// and holds exactly one conversion, of the form
//   % [flags -+ #0] [width] [.precision] L|l one of aAeEfgG,
// besides any number of "%%"; its L or l becomes GMP's F.  Anything else
// (no conversion, a second one, "*" widths, "%n", "%s", positional
// arguments) gives the default "%.19Fe", so no caller text can make GMP
// read an argument it was not given.
void vPrepareFormat(char* szOut, const char* szCaller) {
  std::strcpy(szOut, kDefaultFormat);
  if (!szCaller || !*szCaller) return;
  const size_t nLength = std::strlen(szCaller);
  if (nLength >= kFormatMax) return;

  char szWork[kFormatMax];
  std::memcpy(szWork, szCaller, nLength + 1);
  char* pchLetter = nullptr;
  for (char* pch = szWork; *pch; ++pch) {
    if (*pch != '%') continue;
    ++pch;
    if (*pch == '%') continue;  // a literal percent sign
    if (pchLetter) return;      // a second conversion
    while (*pch && std::strchr("-+ #0", *pch)) ++pch;
    while (quorvel::bDigitC(*pch)) ++pch;
    if (*pch == '.') {
      ++pch;
      while (quorvel::bDigitC(*pch)) ++pch;
    }
    if (*pch != 'L' && *pch != 'l') return;
    // GMP's float conversions; it has no "F" (a "%FF" makes it read past
    // the end of its copy of the format).
    if (!pch[1] || !std::strchr("aAeEfgG", pch[1])) return;
    pchLetter = pch;
    ++pch;  // onto the conversion letter
  }
  if (!pchLetter) return;
  *pchLetter = 'F';
  std::memcpy(szOut, szWork, nLength + 1);
}

// The value of x in the persistent float of GMP's default precision, and
// the prepared format for it; fatal (naming szCaller) for a non-finite x.
// The float is made on the first call and kept for the life of the process.
mpf_t& mpfFormatted(long double x, const char* szFormat, char* szPrepared,
                    const char* szCaller) {
  static int iFirst = 1;
  static mpf_t mpf;
  if (bNonFinite(x))
    vFatal("\n ERROR: Infinite or NaN argument passed to %s.\n", szCaller);
  vPrepareFormat(szPrepared, szFormat);
  if (iFirst) {
    mpf_init(mpf);
    iFirst = 0;
  }
  __mpf_set_ld(mpf, x);
  return mpf;
}

}  // namespace

void __mpf_set_ld(mpf_t mpfResult, long double x) {
  const quorvel::LdFields f = quorvel::ldfSplit(x);
  if (f.ulExponent == quorvel::kExpInfNaN)
    vFatal("\n ERROR: Infinite or NaN argument passed to __mpf_set_ld.\n");
  // value = m * 2^(d - 63), d = E - 16383 for a normal x, -16382 for a
  // subnormal one (E = 0).
  mpf_set_ui(mpfResult, static_cast<unsigned long>(f.ullSignificand >> 32));
  mpf_mul_2exp(mpfResult, mpfResult, 32);
  mpf_add_ui(mpfResult, mpfResult,
             static_cast<unsigned long>(f.ullSignificand & 0xFFFFFFFFull));
  mpf_div_2exp(mpfResult, mpfResult, 63);
  const long d = f.ulExponent == 0 ? -16382L
                                   : static_cast<long>(f.ulExponent) - 16383L;
  if (d > 0) mpf_mul_2exp(mpfResult, mpfResult, static_cast<mp_bitcnt_t>(d));
  if (d < 0) mpf_div_2exp(mpfResult, mpfResult, static_cast<mp_bitcnt_t>(-d));
  if (f.iNegative) mpf_neg(mpfResult, mpfResult);
}

char* __szLD(char* szBuffer, long double x, const char* szFormat) {
  char szPrepared[kFormatMax];
  mpf_t& mpf = mpfFormatted(x, szFormat, szPrepared, "__szLD");
  const locale_t locSaved = uselocale(quorvel::locC());
  gmp_sprintf(szBuffer, szPrepared, mpf);
  uselocale(locSaved);
  return szBuffer;
}

int iSzLDn(char* szOut, size_t nSize, long double x, const char* szFormat) {
  char szPrepared[kFormatMax];
  mpf_t& mpf = mpfFormatted(x, szFormat, szPrepared, "iSzLDn");
  const locale_t locSaved = uselocale(quorvel::locC());
  // gmp_snprintf writes at most nSize bytes, the NUL included, and returns
  // the length of the whole text.
  const int iLength = gmp_snprintf(szOut, nSize, szPrepared, mpf);
  uselocale(locSaved);
  return iLength;
}

void __mpz_set_ld(mpz_t mpzResult, long double x) {
  if (bNonFinite(x))
    vFatal("\n ERROR: Infinite or NaN argument passed to __mpz_set_ld.\n");
  // Below one half the rounded integer is 0.  GMP's fixed-point output is
  // not asked here: for a value below 1 it rounds to a few significant
  // digits first, so 0.4996 would come out as 1.
  if (__FABSL(x) < 0.5L) {
    mpz_set_ui(mpzResult, 0);
    return;
  }
  // |log10 x| + 5 bytes hold every digit of the rounded integer, a sign and
  // the NUL (below 1 the text is "0", "1", "-0" or "-1").
  const long double L = __LOG10L(__FABSL(x));
  const size_t nBytes = static_cast<size_t>(__FABSL(L) + 5);
  char* szDigits = static_cast<char*>(std::malloc(nBytes));
  if (!szDigits) vFatal("\n ERROR: Out of memory in __mpz_set_ld.\n");
  // "%.0Lf" has no "+" flag, so the text is digits after an optional minus
  // sign: always a valid integer text for GMP's own reader.
  __szLD(szDigits, x, "%.0Lf");
  __mpz_set_str(mpzResult, szDigits, 10);
  std::free(szDigits);
}
