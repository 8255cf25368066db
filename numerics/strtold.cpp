// numerics/strtold.cpp - the decimal reader ___strtold.
//
// The long double nearest the text, halfway cases away from zero (the C
// runtime rounds them to even).  The C runtime's reader in the C locale,
// strtof128_l, fixes the syntax and the end pointer, and gives the value
// rounded to 113 bits: 49 bits more than the long double keeps, in the
// normal and in the subnormal range alike (both formats share the exponent
// range).  That 113-bit value f lies within one of its units of the text's
// value V, so rounding f to the long double by integer arithmetic gives the
// nearest long double to V, whatever the caller's rounding direction,
// unless the 49 bits it drops are exactly one half: then a midpoint m of
// two long doubles lies within a unit of f, and the text's digits are
// compared with m exactly in GMP integers.  Texts that are not exact or
// near ties - all but a few in 2^48 - take no GMP work at all.
//
// Exponents of any size, subnormals, overflow to infinity and underflow to
// zero are the runtime reader's (its results are correctly rounded); the
// value always belongs to the text the end pointer delimits.
#include "numerics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numerics/c_locale.h"
#include "numerics/ld_fields.h"

// glibc declares its binary128 reader only for compilers it grants
// _Float128 (g++, not clang); the symbol is there for all of them, and
// __float128 has the same layout and calling convention.
#if !__HAVE_FLOAT128
extern "C" __float128 strtof128_l(const char* szText, char** pszEnd, locale_t loc);
#endif

namespace {

using U128 = unsigned __int128;

// The bits of a binary128 value beyond the long double's 64.
constexpr int kDroppedBits = 49;
constexpr uint64_t kDroppedHalf = 1ull << (kDroppedBits - 1);
constexpr uint64_t kLeadingBit = 1ull << 63;
// Exponent digits beyond this are not read: a text whose value is near a
// finite midpoint has a decimal exponent below 10^15 less its length.
constexpr long long kExponentCap = 1000000000000000LL;

// White space of the C locale, which is what strtof128_l skips.
bool bBlankC(char ch) {
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

int iDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 99;
}

// Compares the magnitude of the number text [pch, pchEnd) - exactly the
// characters the C runtime read, a decimal or hexadecimal number - with
// the midpoint (2M + 1) * 2^(lQ - 1): negative, zero or positive.
int iCmpWithMidpoint(const char* pch, const char* pchEnd, uint64_t ullM,
                     long lQ) {
  while (pch < pchEnd && bBlankC(*pch)) ++pch;
  if (pch < pchEnd && (*pch == '+' || *pch == '-')) ++pch;
  int iBase = 10;
  if (pchEnd - pch > 2 && pch[0] == '0' && (pch[1] == 'x' || pch[1] == 'X')) {
    iBase = 16;
    pch += 2;
  }
  // The significant digits and how many of all digits follow the point.
  std::string strDigits;
  long long llFraction = 0;
  bool bPoint = false;
  for (; pch < pchEnd; ++pch) {
    if (*pch == '.') {
      bPoint = true;
      continue;
    }
    if (iDigitValue(*pch) >= iBase) break;
    if (bPoint) ++llFraction;
    if (strDigits.empty() && *pch == '0') continue;
    strDigits += *pch;
  }
  long long llExponent = 0;
  if (pch < pchEnd) {  // the exponent letter: e for base 10, p for base 16
    ++pch;
    const bool bMinus = pch < pchEnd && *pch == '-';
    if (pch < pchEnd && (*pch == '+' || *pch == '-')) ++pch;
    for (; pch < pchEnd && llExponent < kExponentCap; ++pch)
      llExponent = llExponent * 10 + (*pch - '0');
    if (bMinus) llExponent = -llExponent;
  }
  if (strDigits.empty()) return -1;

  // V = D * 10^E or D * 2^E; both sides become integers times powers of 2.
  mpz_t mpzV, mpzMid, mpzPow;
  mpz_inits(mpzV, mpzMid, mpzPow, nullptr);
  mpz_set_str(mpzV, strDigits.c_str(), iBase);  // digits only: no locale
  mpz_set_ui(mpzMid, ullM);
  mpz_mul_2exp(mpzMid, mpzMid, 1);
  mpz_add_ui(mpzMid, mpzMid, 1);
  long long ll2V = 0;
  const long long ll2Mid = static_cast<long long>(lQ) - 1;
  if (iBase == 10) {
    const long long llE = llExponent - llFraction;
    mpz_ui_pow_ui(mpzPow, 5, static_cast<unsigned long>(llE < 0 ? -llE : llE));
    mpz_mul(llE < 0 ? mpzMid : mpzV, llE < 0 ? mpzMid : mpzV, mpzPow);
    ll2V = llE;
  } else {
    ll2V = llExponent - 4 * llFraction;
  }
  if (ll2V > ll2Mid) {
    mpz_mul_2exp(mpzV, mpzV, static_cast<mp_bitcnt_t>(ll2V - ll2Mid));
  } else {
    mpz_mul_2exp(mpzMid, mpzMid, static_cast<mp_bitcnt_t>(ll2Mid - ll2V));
  }
  const int iCmp = mpz_cmp(mpzV, mpzMid);
  mpz_clears(mpzV, mpzMid, mpzPow, nullptr);
  return iCmp;
}

}  // namespace

long double ___strtold(const char* szText, char** pszEnd) {
  if (!szText || !*szText) return 0.0L;
  char* pchEnd = nullptr;
  const __float128 f = strtof128_l(szText, &pchEnd, quorvel::locC());
  if (pszEnd) *pszEnd = pchEnd;

  U128 uBits;
  std::memcpy(&uBits, &f, sizeof uBits);
  const int iNegative = static_cast<int>(uBits >> 127);
  uint32_t ulExponent = static_cast<uint32_t>(uBits >> 112) & 0x7FFFu;
  const U128 uFraction = uBits & ((static_cast<U128>(1) << 112) - 1);
  if (ulExponent == quorvel::kExpInfNaN) {
    // A NaN keeps whatever the runtime makes of its "nan(...)" payload.
    if (uFraction != 0) return strtold_l(szText, nullptr, quorvel::locC());
    return quorvel::ldJoin(kLeadingBit, quorvel::kExpInfNaN, iNegative);
  }

  // f = N * 2^(max(E, 1) - 16383 - 112) with N below 2^113; the long double
  // keeps N's top 64 bits, M * 2^(max(E, 1) - 16383 - 63), with the same
  // exponent field E (subnormal when E is 0, in both formats).
  const U128 uN = ulExponent ? (uFraction | (static_cast<U128>(1) << 112))
                             : uFraction;
  uint64_t ullM = static_cast<uint64_t>(uN >> kDroppedBits);
  const uint64_t ullDropped =
      static_cast<uint64_t>(uN) & ((1ull << kDroppedBits) - 1);
  bool bUp = ullDropped > kDroppedHalf;
  if (ullDropped == kDroppedHalf) {
    const long lQ = static_cast<long>(ulExponent ? ulExponent : 1) - 16383 - 63;
    bUp = iCmpWithMidpoint(szText, pchEnd, ullM, lQ) >= 0;  // ties away
  }
  if (bUp) {
    ++ullM;
    if (ullM == 0) {
      // 2^64: one binade up; from the top binade that is the infinity,
      // whose significand is 2^63.
      ullM = kLeadingBit;
      ++ulExponent;
    } else if (ulExponent == 0 && ullM == kLeadingBit) {
      ulExponent = 1;  // the largest subnormal rounded up to 2^-16382
    }
  }
  return quorvel::ldJoin(ullM, ulExponent, iNegative);
}
