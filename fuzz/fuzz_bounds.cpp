// fuzz/fuzz_bounds.cpp - the survey's reading of its command line, from the
// argument texts to the normalised interval, without a scan.
//
// The input is split at NUL bytes into up to four argument texts (a fourth
// is ignored by the program, as every argument after the third).  Inputs
// that would end the process are skipped: a bound that GMP's integer reader
// refuses and that reads as an infinity or NaN is fatal by design.
//
// Checked, besides the absence of any sanitizer report:
//  - two or more arguments: each bound is what vReadBound makes of its
//    text, the interval is their normalisation (a second bound below the
//    first is a length, then the larger becomes UB), so LB <= UB; a bound
//    read in floating notation at or above 10^19 keeps at most 18 leading
//    characters of its decimal text, the rest zeros, and lies within a
//    relative 10^-15 of the value read;
//  - one argument: LB = 0;
//  - the first candidate is the smallest odd integer >= max(LB, 3) and the
//    offset is first - LB - 1; Pix counts the prime 2 exactly when
//    LB <= 2 <= UB; bounds mode means UB < 10^19; UF lies in
//    [1, 4294967295] and is within 0.5 of a third argument's value unless
//    it is the fallback 10000; the capacity is a positive multiple of 32.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gmp.h>

#include "driver/driver.h"
#include "numerics.h"

namespace {

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

// Whether vReadBound would read szText without the fatal path.
bool bBoundReadable(const char* szText) {
  mpz_t mpz;
  mpz_init(mpz);
  const bool bInteger = mpz_set_str(mpz, szText, 0) == 0;
  mpz_clear(mpz);
  return bInteger || std::isfinite(___strtold(szText, nullptr));
}

// The checks on one bound read in floating notation.
void vCheckFloatingBound(const mpz_t mpzBound, const char* szText) {
  mpz_t mpz;
  mpz_init(mpz);
  const bool bInteger = mpz_set_str(mpz, szText, 0) == 0;
  mpz_clear(mpz);
  if (bInteger) return;
  const long double v = ___strtold(szText, nullptr);
  if (std::fabs(v) < 1.0000001e19L) return;

  char* szDigits = mpz_get_str(nullptr, 10, mpzBound);
  const size_t n = std::strlen(szDigits);
  for (size_t i = 18; i < n; ++i) vCheck(szDigits[i] == '0');
  void (*pfnFree)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(szDigits, n + 1);

  mpf_t mpfBound, mpfValue, mpfDiff;
  mpf_init2(mpfBound, 128);
  mpf_init2(mpfValue, 128);
  mpf_init2(mpfDiff, 128);
  mpf_set_z(mpfBound, mpzBound);
  __mpf_set_ld(mpfValue, v);
  mpf_sub(mpfDiff, mpfBound, mpfValue);
  mpf_abs(mpfDiff, mpfDiff);
  mpf_abs(mpfValue, mpfValue);
  mpf_div_ui(mpfValue, mpfValue, 1000000000000000ul);  // 10^-15 relative
  vCheck(mpf_cmp(mpfDiff, mpfValue) <= 0);
  mpf_clear(mpfBound);
  mpf_clear(mpfValue);
  mpf_clear(mpfDiff);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string sCurrent;
  for (size_t i = 0; i < size && args.size() < 4; ++i) {
    if (data[i] == 0) {
      args.push_back(sCurrent);
      sCurrent.clear();
    } else {
      sCurrent.push_back(static_cast<char>(data[i]));
    }
  }
  if (args.size() < 4) args.push_back(sCurrent);
  std::vector<const char*> argv;
  for (const std::string& s : args) argv.push_back(s.c_str());
  const int iArgs = static_cast<int>(argv.size());

  if (iArgs == 1 && !std::isfinite(___strtold(argv[0], nullptr))) return 0;
  if (iArgs >= 2 && !(bBoundReadable(argv[0]) && bBoundReadable(argv[1]))) return 0;

  quorvel::Interval interval;
  quorvel::vReadInterval(&interval, iArgs, argv.data());

  if (iArgs == 1) {
    vCheck(mpz_sgn(interval.mpzLB) == 0);
  } else {
    mpz_t mpzA, mpzB;
    mpz_init(mpzA);
    mpz_init(mpzB);
    quorvel::vReadBound(mpzA, argv[0], 1);
    quorvel::vReadBound(mpzB, argv[1], 2);
    vCheckFloatingBound(mpzA, argv[0]);
    vCheckFloatingBound(mpzB, argv[1]);
    if (mpz_cmp(mpzA, mpzB) > 0) mpz_add(mpzB, mpzB, mpzA);
    if (mpz_cmp(mpzA, mpzB) > 0) mpz_swap(mpzA, mpzB);
    vCheck(mpz_cmp(interval.mpzLB, mpzA) == 0 && mpz_cmp(interval.mpzUB, mpzB) == 0);
    mpz_clear(mpzA);
    mpz_clear(mpzB);
  }

  mpz_t mpzT;
  mpz_init(mpzT);
  // first: odd, >= max(LB, 3), and first - 2 is below that.
  vCheck(mpz_odd_p(interval.mpzFirst));
  vCheck(mpz_cmp(interval.mpzFirst, interval.mpzLB) >= 0 &&
         mpz_cmp_ui(interval.mpzFirst, 3) >= 0);
  mpz_sub_ui(mpzT, interval.mpzFirst, 2);
  vCheck(mpz_cmp(mpzT, interval.mpzLB) < 0 || mpz_cmp_ui(mpzT, 3) < 0);
  mpz_sub(mpzT, interval.mpzFirst, interval.mpzLB);
  mpz_sub_ui(mpzT, mpzT, 1);
  vCheck(mpz_cmp(mpzT, interval.mpzOffset) == 0);
  mpz_clear(mpzT);

  const bool bTwoInside = mpz_cmp_ui(interval.mpzLB, 2) <= 0 &&
                          mpz_cmp_ui(interval.mpzUB, 2) >= 0;
  vCheck(interval.ulPix == (bTwoInside ? 1u : 0u));
  vCheck(interval.iBoundsMode == (mpz_cmp_d(interval.mpzUB, 1e19) < 0));
  vCheck(interval.ulUF >= 1);
  if (iArgs >= 3) {
    const double u = static_cast<double>(___strtold(argv[2], nullptr));
    vCheck(interval.ulUF == 10000 || std::fabs(interval.ulUF - u) <= 0.5);
  }
  vCheck(interval.ulBits > 0 && interval.ulBits % 32 == 0);
  quorvel::vClearInterval(&interval);
  return 0;
}
