// fuzz/fuzz_cli.cpp - the survey's reading of its command line, from the
// argument texts to the normalised interval, without a scan: the options,
// the bounds (integers, floating numbers, integer expressions in the
// evaluator's strict mode) and the interval they make.
//
// The input is split at NUL bytes into up to eight argument texts, read by
// iParseCommandLine; the positional texts it hands on go to vReadInterval
// as the program hands them.  Inputs that would end the process are
// skipped: a bound that GMP's integer reader refuses and that reads as an
// infinity or NaN is fatal by design.
//
// Checked, besides the absence of any sanitizer report:
//  - a refusal comes with a message; --help and --version read no bound;
//    any other accepted command line keeps its
//    positional texts in order, each one of the arguments, and a bound
//    read other than as typed is the canonical decimal of the plain
//    strict evaluator's value of the text, and of the plain one's too when
//    the text has no decimal floating literal;
//  - two or more positional arguments: each bound is what vReadBound makes
//    of its text, the interval is their normalisation (a second bound below
//    the first is a length, then the larger becomes UB), so LB <= UB; a
//    bound read in floating notation at or above 10^19 keeps at most 18
//    leading characters of its decimal text, the rest zeros, and lies
//    within a relative 10^-15 of the value read;
//  - one argument: LB = 0, UB the long double of the text when the decimal
//    reader takes it whole, else GMP's integer of it;
//  - the first candidate is the smallest odd integer >= max(LB, 3) and the
//    offset is first - LB - 1; Pix counts the prime 2 exactly when
//    LB <= 2 <= UB; bounds mode means UB < 10^19; UF lies in
//    [1, 4294967295] and is within 0.5 of a third argument's value unless
//    it is the fallback 10000; the capacity is a positive multiple of 32.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gmp.h>

#include "driver/driver.h"
#include "expr/eval_api.h"
#include "expr.h"
#include "numerics.h"

namespace {

// A failed check names its line, so a finding says which property broke.
void vCheck(bool bHolds, int iLine = __builtin_LINE()) {
  if (bHolds) return;
  std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, iLine);
  std::abort();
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

// Whether the text has a point or a digit followed by an exponent letter:
// every decimal floating literal does.
bool bHasFloatingLiteral(const std::string& strText) {
  if (strText.find('.') != std::string::npos) return true;
  for (size_t i = 1; i < strText.size(); ++i)
    if ((strText[i] == 'e' || strText[i] == 'E') && strText[i - 1] >= '0' && strText[i - 1] <= '9')
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> vecStrGiven;
  std::string sCurrent;
  for (size_t i = 0; i < size && vecStrGiven.size() < 8; ++i) {
    if (data[i] == 0) {
      vecStrGiven.push_back(sCurrent);
      sCurrent.clear();
    } else {
      sCurrent.push_back(static_cast<char>(data[i]));
    }
  }
  if (vecStrGiven.size() < 8) vecStrGiven.push_back(sCurrent);
  std::vector<const char*> vecGiven;
  for (const std::string& s : vecStrGiven) vecGiven.push_back(s.c_str());

  quorvel::Options options;
  std::string strMessage;
  if (quorvel::iParseCommandLine(static_cast<int>(vecGiven.size()), vecGiven.data(), &options,
                                 strMessage) != 0) {
    vCheck(!strMessage.empty());
    return 0;
  }
  // --help and --version print and exit: the bounds are not read then.
  if (options.bHelp || options.bVersion) {
    vCheck(options.vecStrRead.empty());
    return 0;
  }
  vCheck(options.vecStrRead.size() == options.vecStrTyped.size());
  size_t nNext = 0;
  for (size_t i = 0; i < options.vecStrTyped.size(); ++i) {
    const std::string& strTyped = options.vecStrTyped[i];
    while (nNext < vecStrGiven.size() && vecStrGiven[nNext] != strTyped) ++nNext;
    vCheck(nNext++ < vecStrGiven.size());
    const std::string& strRead = options.vecStrRead[i];
    if (strRead == strTyped) continue;
    vCheck(i < 2);
    mpz_t mpzRead, mpzPlain;
    mpz_inits(mpzRead, mpzPlain, nullptr);
    vCheck(mpz_set_str(mpzRead, strRead.c_str(), 10) == 0);
    char* szCanonical = mpz_get_str(nullptr, 10, mpzRead);
    vCheck(strRead == szCanonical);
    void (*pfnFree)(void*, size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &pfnFree);
    pfnFree(szCanonical, std::strlen(szCanonical) + 1);
    std::string strWhy;
    vCheck(quorvel::iEvalExprStrict(mpzPlain, strTyped.c_str(), strWhy) == 0);
    vCheck(mpz_cmp(mpzRead, mpzPlain) == 0);
    // The plain evaluator agrees but for a decimal floating literal, which
    // it reads as 0 and the strict one as its integer value.
    if (!bHasFloatingLiteral(strTyped)) {
      vCheck(iEvalExprMPZ(mpzPlain, strTyped.c_str()) == 0 && iGlobalError == 0);
      vCheck(mpz_cmp(mpzRead, mpzPlain) == 0);
    }
    mpz_clears(mpzRead, mpzPlain, nullptr);
  }
  if (options.vecStrRead.empty()) return 0;  // the usage path

  std::vector<const char*> argv;
  for (size_t i = 0; i < options.vecStrRead.size() && i < 4; ++i)
    argv.push_back(options.vecStrRead[i].c_str());
  const int iArgs = static_cast<int>(argv.size());

  if (iArgs == 1 && !std::isfinite(___strtold(argv[0], nullptr))) return 0;
  if (iArgs >= 2 && !(bBoundReadable(argv[0]) && bBoundReadable(argv[1]))) return 0;

  quorvel::Interval interval;
  quorvel::vReadInterval(&interval, iArgs, argv.data());

  if (iArgs == 1) {
    vCheck(mpz_sgn(interval.mpzLB) == 0);
    // The long double when the decimal reader takes the whole text, else
    // GMP's integer: never a prefix.
    mpz_t mpzUB;
    mpz_init(mpzUB);
    if (quorvel::bReadsWhole(argv[0]))
      __mpz_set_ld(mpzUB, ___strtold(argv[0], nullptr));
    else
      vCheck(mpz_set_str(mpzUB, argv[0], 0) == 0);
    vCheck(mpz_cmp(interval.mpzUB, mpzUB) == 0);
    mpz_clear(mpzUB);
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
