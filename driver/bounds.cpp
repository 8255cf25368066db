// driver/bounds.cpp - reading the command line into a normalised interval,
// sizing the run's integers, and the update frequency of the progress line.
//
// A bound in integer notation is read by GMP exactly, whatever its length.
// One in floating notation (1e20, 1.1e30) goes through the 64-bit-significand
// decimal reader; above 10^19 that value is no longer exact, so its decimal
// text is cut to the first 18 characters and padded with zeros, which gives
// back exactly what was typed for every bound of at most 18 significant
// digits.
#include "driver/driver.h"

#include "numerics.h"
#include "util/fatal_api.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace quorvel {

namespace {

// 1 + 2^-63, the long double just above 1.  The long double nearest a
// decimal bound such as 1.1e30 may lie a little below it (1099...9xxx);
// lifting it by one or two units in the last place puts it at or above the
// decimal value, so that cutting the digits after the 18th gives back the
// typed leading digits instead of the ones below them.
constexpr long double kLift = 1.0000000000000000001L;
static_assert(kLift == 1.0L + 0x1p-63L, "the lift is one unit in the last place");

// A bound in floating notation keeps this many leading characters of its
// decimal text (a minus sign counts as one); the rest become zeros.
constexpr size_t kKeptCharacters = 18;

void vRequireFinite(long double v, const char* szText, int iArgument) {
  if (!std::isfinite(v))
    vFatal("\n ERROR: Argument %d (%s) does not read as a finite number.\n", iArgument,
           strEchoed(szText).c_str());
}

void vFreeGmpString(char* sz) {
  void (*pfnFree)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(sz, std::strlen(sz) + 1);
}

}  // namespace

uint32_t ulCapacityBits(long double a, long double b) {
  long double x = a > b ? 2 * a : 1.01 * b;
  double lfX = std::fabs(static_cast<double>(x));
  double lfBits = 32 * std::ceil(std::log(lfX) / (32 * std::log(2.0)));
  // log|x| is -inf for 0, negative below 1, 0 at 1, inf or NaN for a value
  // that is not finite as a double: none of them is a capacity.
  if (!(lfBits >= 1 && lfBits <= 1024)) return 64;
  return static_cast<uint32_t>(lfBits);
}

void vReadBound(mpz_t mpzBound, const char* szText, int iArgument) {
  // GMP reads the text as typed: a leading "+" makes it refuse, and the
  // decimal reader below takes the value instead.
  if (mpz_set_str(mpzBound, szText, 0) == 0) return;

  long double v = ___strtold(szText, nullptr);
  vRequireFinite(v, szText, iArgument);
  int k = static_cast<int>(__FLOORL(__LOG10L(__FABSL(v) + 0.5L)));
  if (k <= 18) {
    __mpz_set_ld(mpzBound, v);
    return;
  }
  // At the very top of the long-double range the lift overflows; the value
  // there is already integral and far from any decimal tie.
  long double vLifted = v * kLift;
  if (!std::isfinite(vLifted)) vLifted = v;
  __mpz_set_ld(mpzBound, vLifted);

  // The working text is GMP's own, sized to the value.
  char* szWork = mpz_get_str(nullptr, 10, mpzBound);
  size_t n = std::strlen(szWork);
  for (size_t i = kKeptCharacters; i < n; ++i) szWork[i] = '0';
  mpz_set_str(mpzBound, szWork, 0);
  vFreeGmpString(szWork);
}

bool bReadsWhole(const char* szText) {
  char* pchEnd = nullptr;
  ___strtold(szText, &pchEnd);
  if (!pchEnd || pchEnd == szText) return false;
  while (std::isspace(static_cast<unsigned char>(*pchEnd))) ++pchEnd;
  return *pchEnd == '\0';
}

int iSizeClass(const mpz_t mpzUB) {
  size_t nDigits = mpz_sizeinbase(mpzUB, 10);
  if (nDigits < 50) return 0;
  if (nDigits < 200) return 1;
  if (nDigits < 500) return 2;
  return 3;
}

uint32_t ulUpdateFrequency(const mpz_t mpzUB, const char* szText) {
  if (szText) {
    double u = static_cast<double>(___strtold(szText, nullptr));
    if (!(u >= 1 && u <= 4294967295.0)) return 10000;  // NaN included
    return static_cast<uint32_t>(std::floor(u + 0.5));
  }
  // Fewer candidates between redraws as each one grows dearer.
  static const uint32_t kUpdateBySize[kSizeClasses] = {10000, 100, 10, 2};
  return kUpdateBySize[iSizeClass(mpzUB)];
}

namespace {

void vInitInterval(Interval* pInterval, uint32_t ulBits) {
  pInterval->ulBits = ulBits;
  mpz_init2(pInterval->mpzLB, ulBits);
  mpz_init2(pInterval->mpzUB, ulBits);
  mpz_init2(pInterval->mpzFirst, ulBits);
  mpz_init2(pInterval->mpzOffset, 64);
}

// What follows from LB and UB: the first candidate, its offset, Pix, the
// mode, and UF from szUF (null: the default).
void vFinishInterval(Interval* pInterval, const char* szUF) {
  mpz_set(pInterval->mpzFirst, pInterval->mpzLB);
  if (mpz_cmp_ui(pInterval->mpzFirst, 3) < 0) mpz_set_ui(pInterval->mpzFirst, 3);
  if (mpz_even_p(pInterval->mpzFirst)) mpz_add_ui(pInterval->mpzFirst, pInterval->mpzFirst, 1);
  mpz_sub(pInterval->mpzOffset, pInterval->mpzFirst, pInterval->mpzLB);
  mpz_sub_ui(pInterval->mpzOffset, pInterval->mpzOffset, 1);

  pInterval->ulPix = mpz_cmp_ui(pInterval->mpzLB, 2) <= 0 &&
                     mpz_cmp_ui(pInterval->mpzUB, 2) >= 0;
  pInterval->iBoundsMode = mpz_cmp_d(pInterval->mpzUB, 1e19) < 0;
  pInterval->ulUF = ulUpdateFrequency(pInterval->mpzUB, szUF);
}

}  // namespace

void vMakeInterval(Interval* pInterval, const mpz_t mpzA, const mpz_t mpzB, uint32_t ulBits,
                   const char* szUF) {
  vInitInterval(pInterval, ulBits);
  mpz_set(pInterval->mpzLB, mpzA);
  mpz_set(pInterval->mpzUB, mpzB);
  // A second bound below the first is the interval's length.
  if (mpz_cmp(pInterval->mpzLB, pInterval->mpzUB) > 0)
    mpz_add(pInterval->mpzUB, pInterval->mpzUB, pInterval->mpzLB);
  if (mpz_cmp(pInterval->mpzLB, pInterval->mpzUB) > 0)
    mpz_swap(pInterval->mpzLB, pInterval->mpzUB);
  vFinishInterval(pInterval, szUF);
}

void vReadInterval(Interval* pInterval, int iArgs, const char* const* aszArgs) {
  long double a = ___strtold(aszArgs[0], nullptr);
  long double b = iArgs >= 2 ? ___strtold(aszArgs[1], nullptr) : 0.0L;
  const uint32_t ulBits = ulCapacityBits(a, b);
  const char* szUF = iArgs >= 3 ? aszArgs[2] : nullptr;
  if (iArgs >= 2) {
    mpz_t mpzA, mpzB;
    mpz_init2(mpzA, ulBits);
    mpz_init2(mpzB, ulBits);
    vReadBound(mpzA, aszArgs[0], 1);
    vReadBound(mpzB, aszArgs[1], 2);
    vMakeInterval(pInterval, mpzA, mpzB, ulBits, szUF);
    mpz_clear(mpzA);
    mpz_clear(mpzB);
    return;
  }
  // The single argument is the upper bound, as precise as a long double
  // when the decimal reader takes all of it.  A text only GMP reads whole
  // (0b1111101000, "1 000 000", -0b101) is its integer: the decimal reader
  // would take only a prefix of it.  LB is 0, and nothing is normalised.
  vInitInterval(pInterval, ulBits);
  mpz_set_ui(pInterval->mpzLB, 0);
  if (bReadsWhole(aszArgs[0])) {
    vRequireFinite(a, aszArgs[0], 1);
    __mpz_set_ld(pInterval->mpzUB, a);
  } else if (mpz_set_str(pInterval->mpzUB, aszArgs[0], 0) != 0) {
    vFatal("\n ERROR: Argument 1 (%s) does not read as a number.\n",
           strEchoed(aszArgs[0]).c_str());
  }
  vFinishInterval(pInterval, szUF);
}

void vClearInterval(Interval* pInterval) {
  mpz_clear(pInterval->mpzLB);
  mpz_clear(pInterval->mpzUB);
  mpz_clear(pInterval->mpzFirst);
  mpz_clear(pInterval->mpzOffset);
}

}  // namespace quorvel
