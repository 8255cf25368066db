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
  char* szDigits = nullptr;
  gmp_asprintf(&szDigits, "%Zd", mpzN);
  const size_t cDigits = std::strlen(szDigits);
  std::string szMantissa(1, szDigits[0]);
  szMantissa += '.';
  szMantissa.append(szDigits + 1,
                    (cDigits < kMantissaDigits ? cDigits : kMantissaDigits) - 1);
  // gmp_asprintf takes its block from GMP's allocator; give it back there.
  void (*pfnFree)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(szDigits, cDigits + 1);
  const long double ldM = ___strtold(szMantissa.c_str(), nullptr);
  return __LOG10L(ldM) + static_cast<long double>(cDigits - 1);
}

long double __mpz_logl(const mpz_t mpzN) { return __mpz_log10l(mpzN) * kLn10; }
