// numerics/big_log.cpp - common and natural logarithms of a GMP integer of
// any size.
//
// A positive n with L decimal digits d1 d2 ... dL is m * 10^(L-1) with
// m = d1.d2d3... in [1, 10), so log10 n = log10 m + (L - 1).  The integer
// part is exact; m is read from at most 23 significant digits, more than a
// 64-bit significand can resolve, so the size of n costs no accuracy.
#include "numerics.h"

#include <cstring>
#include <string>
#include <vector>

#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

// The significant digits that the mantissa m takes from n.
constexpr size_t kMantissaDigits = 23;

// ln 10 rounded to long double: biased exponent 16384, significand
// 0x935D8DDDAAA8AC17.
constexpr long double kLn10 = 2.302585092994045684017991454684364208L;

}  // namespace

long double __mpz_log10l(const mpz_t mpzN) {
  if (mpz_sgn(mpzN) <= 0) vFatal("\n ERROR: Domain error in __mpz_log10l.\n\n");
  // GMP's own digits (no formatter, so no locale), and a mantissa text
  // that ___strtold reads in the C locale whatever the host's.
  std::vector<char> szDigits(mpz_sizeinbase(mpzN, 10) + 2);
  mpz_get_str(szDigits.data(), 10, mpzN);
  const size_t nDigits = std::strlen(szDigits.data());
  std::string strMantissa(1, szDigits[0]);
  strMantissa += '.';
  strMantissa.append(szDigits.data() + 1,
                     (nDigits < kMantissaDigits ? nDigits : kMantissaDigits) - 1);
  const long double ldM = ___strtold(strMantissa.c_str(), nullptr);
  return __LOG10L(ldM) + static_cast<long double>(nDigits - 1);
}

long double __mpz_logl(const mpz_t mpzN) { return __mpz_log10l(mpzN) * kLn10; }
