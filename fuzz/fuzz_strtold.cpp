// fuzz/fuzz_strtold.cpp - arbitrary text through the decimal reader
// ___strtold and the conversion of its value to a GMP integer.
//
// The input, cut at its first NUL, is the text.  Checked for every text:
//  - the end pointer is the one the runtime's strtold reports;
//  - a text that is a plain decimal number (optional blanks, sign, digits
//    with an optional point, an optional exponent, nothing but blanks after
//    it) and whose runtime value is a normal long double reads as that value
//    or, only when the text is exactly halfway between the two (checked in
//    exact rational arithmetic), as its neighbour away from zero: the reader
//    differs from the runtime only in rounding ties away from zero;
//  - __mpz_set_ld of a finite value gives the value rounded to an integer
//    (halves away from zero), exact up to 21 significant digits and
//    rounded to 21 significant digits above; the reference here builds the
//    integer from the 80-bit fields with GMP's integer shifts.
// __mpz_set_ld of an infinity or NaN is fatal by design, so such values are
// not converted.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gmp.h>

#include "numerics.h"

namespace {

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

bool bDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Blanks, sign, digits[.digits] or .digits, optional e[sign]digits, blanks.
// The exponent is kept to four digits so that the value stays within reach
// of the comparison below.
bool bPlainDecimal(const char* sz) {
  const char* p = sz;
  while (*p == ' ') ++p;
  if (*p == '+' || *p == '-') ++p;
  int nDigits = 0;
  while (bDigit(*p)) ++p, ++nDigits;
  if (*p == '.') {
    ++p;
    while (bDigit(*p)) ++p, ++nDigits;
  }
  if (nDigits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    int nExp = 0;
    while (bDigit(*p)) ++p, ++nExp;
    if (nExp == 0 || nExp > 4) return false;
  }
  while (*p == ' ') ++p;
  return *p == '\0';
}

bool bSameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The exact value of a text that bPlainDecimal accepts.
void vTextValue(mpq_t mpq, const char* sz) {
  std::string strDigits;
  long lPlaces = 0, lExponent = 0;
  bool bPoint = false, bNegative = false;
  const char* p = sz;
  while (*p == ' ') ++p;
  if (*p == '+' || *p == '-') bNegative = *p++ == '-';
  for (; bDigit(*p) || *p == '.'; ++p) {
    if (*p == '.') {
      bPoint = true;
      continue;
    }
    strDigits += *p;
    if (bPoint) ++lPlaces;
  }
  if (*p == 'e' || *p == 'E') lExponent = std::strtol(p + 1, nullptr, 10);
  mpz_t mpzPow;
  mpz_init(mpzPow);
  mpq_set_ui(mpq, 0, 1);
  mpz_set_str(mpq_numref(mpq), strDigits.c_str(), 10);
  const long lE = lExponent - lPlaces;
  mpz_ui_pow_ui(mpzPow, 10, static_cast<unsigned long>(lE < 0 ? -lE : lE));
  if (lE < 0) {
    mpz_set(mpq_denref(mpq), mpzPow);
  } else {
    mpz_mul(mpq_numref(mpq), mpq_numref(mpq), mpzPow);
  }
  mpq_canonicalize(mpq);
  if (bNegative) mpq_neg(mpq, mpq);
  mpz_clear(mpzPow);
}

// The exact value of a finite long double.
void vLdValue(mpq_t mpq, long double x) {
  mpf_t mpf;
  mpf_init2(mpf, 128);
  __mpf_set_ld(mpf, x);
  mpq_set_f(mpq, mpf);
  mpf_clear(mpf);
}

// x rounded to an integer, halves away from zero, from its fields:
// |x| = m * 2^s with s = max(E, 1) - 16383 - 63.
void vExactRounded(mpz_t mpz, long double x) {
  unsigned char uch[10];
  std::memcpy(uch, &x, 10);
  uint64_t m;
  uint16_t usTop;
  std::memcpy(&m, uch, 8);
  std::memcpy(&usTop, uch + 8, 2);
  const long E = usTop & 0x7FFF;
  const long s = (E == 0 ? 1 : E) - 16383 - 63;
  mpz_set_ui(mpz, static_cast<unsigned long>(m));  // 64-bit unsigned long here
  if (s >= 0) {
    mpz_mul_2exp(mpz, mpz, static_cast<mp_bitcnt_t>(s));
  } else {
    const mp_bitcnt_t nShift = static_cast<mp_bitcnt_t>(-s);
    const int iHalfUp = mpz_tstbit(mpz, nShift - 1);  // remainder >= half
    mpz_tdiv_q_2exp(mpz, mpz, nShift);
    if (iHalfUp) mpz_add_ui(mpz, mpz, 1);
  }
  if (usTop & 0x8000) mpz_neg(mpz, mpz);
}

// What __mpz_set_ld promises for x: its rounded integer, cut to 21
// significant digits (rounded half up in magnitude) when it has more.
void vExpectedInteger(mpz_t mpz, long double x) {
  vExactRounded(mpz, x);
  const int iSign = mpz_sgn(mpz);
  mpz_abs(mpz, mpz);
  mpz_t mpzLimit, mpzUnit, mpzRem;
  mpz_inits(mpzLimit, mpzUnit, mpzRem, nullptr);
  mpz_ui_pow_ui(mpzLimit, 10, 21);
  if (mpz_cmp(mpz, mpzLimit) >= 0) {
    size_t nDigits = mpz_sizeinbase(mpz, 10);
    mpz_ui_pow_ui(mpzUnit, 10, nDigits - 1);
    if (mpz_cmp(mpz, mpzUnit) < 0) --nDigits;  // sizeinbase may be one over
    mpz_ui_pow_ui(mpzUnit, 10, nDigits - 21);
    mpz_tdiv_qr(mpz, mpzRem, mpz, mpzUnit);
    mpz_mul_2exp(mpzRem, mpzRem, 1);
    if (mpz_cmp(mpzRem, mpzUnit) >= 0) mpz_add_ui(mpz, mpz, 1);
    mpz_mul(mpz, mpz, mpzUnit);
  }
  if (iSign < 0) mpz_neg(mpz, mpz);
  mpz_clears(mpzLimit, mpzUnit, mpzRem, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // (the replayer passes a null pointer for an empty file)
  const std::string sText = size == 0 ? std::string()
      : std::string(reinterpret_cast<const char*>(data),
                    strnlen(reinterpret_cast<const char*>(data), size));
  const char* szText = sText.c_str();

  char* pchEnd = nullptr;
  char* pchRuntimeEnd = nullptr;
  const long double ldRuntime = std::strtold(szText, &pchRuntimeEnd);
  const long double ld = ___strtold(szText, &pchEnd);
  if (sText.empty()) {
    vCheck(bSameBits(ld, 0.0L) && pchEnd == nullptr);
    return 0;
  }
  vCheck(pchEnd == pchRuntimeEnd);
  if (std::isnan(ldRuntime)) vCheck(std::isnan(ld));

  if (bPlainDecimal(szText) && std::isnormal(ldRuntime) &&
      !bSameBits(ld, ldRuntime)) {
    vCheck(bSameBits(ld, std::nextafterl(ldRuntime, ldRuntime < 0 ? -HUGE_VALL
                                                                  : HUGE_VALL)));
    mpq_t mpqText, mpqA, mpqB;
    mpq_inits(mpqText, mpqA, mpqB, nullptr);
    vTextValue(mpqText, szText);
    if (std::isfinite(ld)) {
      vLdValue(mpqA, ld);
      vLdValue(mpqB, ldRuntime);
      mpq_add(mpqA, mpqA, mpqB);
      mpq_div_2exp(mpqA, mpqA, 1);
      vCheck(mpq_equal(mpqA, mpqText));
    }
    mpq_clears(mpqText, mpqA, mpqB, nullptr);
  }

  if (!std::isfinite(ld)) return 0;
  mpz_t mpzGot, mpzWant;
  mpz_init(mpzGot);
  mpz_init(mpzWant);
  __mpz_set_ld(mpzGot, ld);
  vExpectedInteger(mpzWant, ld);
  vCheck(mpz_cmp(mpzGot, mpzWant) == 0);
  mpz_clear(mpzGot);
  mpz_clear(mpzWant);
  return 0;
}
