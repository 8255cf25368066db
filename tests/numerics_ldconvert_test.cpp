// Tests of the long-double conversions: exact GMP floats from the 80-bit
// fields, GMP-formatted text with the caller's format admitted only when it
// is one safe floating conversion, and GMP integers with GMP's 21 digits.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "numerics.h"

namespace {

const long double kInf = std::numeric_limits<long double>::infinity();
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

std::string szOfMpz(const mpz_t mpz) {
  char* sz = mpz_get_str(nullptr, 10, mpz);
  std::string s(sz);
  void (*pfnFree)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(sz, s.size() + 1);
  return s;
}

}  // namespace

TEST(MpfSetLd, HoldsTheValueExactly) {
  // Expected value: sign * significand * 2^exponent, built from integers.
  struct Case { long double x; int iSign; uint64_t ullM; long lExp; };
  const Case cases[] = {
      {1.5L, 1, 3, -1},
      {0xFFFFFFFFFFFFFFFFP-64L, 1, 0xFFFFFFFFFFFFFFFFull, -64},
      {-0x8000000000000001P1L, -1, 0x8000000000000001ull, 1},
      {LDBL_MAX, 1, 0xFFFFFFFFFFFFFFFFull, 16320},
      {-LDBL_MIN, -1, 1, -16382},
      {LDBL_TRUE_MIN, 1, 1, -16445},          // subnormal: exponent field 0
      {0x123456789ABCDEFP-16445L, 1, 0x123456789ABCDEFull, -16445},
      {0.0L, 1, 0, 0},
      {-0.0L, 1, 0, 0},
  };
  mpf_t mpf, mpfExpected;
  mpf_init(mpf);  // GMP's default precision holds 64 bits
  mpf_init2(mpfExpected, 128);
  mpz_t mpz;
  mpz_init(mpz);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x));
    mpz_set_ui(mpz, static_cast<unsigned long>(c.ullM));
    if (c.iSign < 0) mpz_neg(mpz, mpz);
    mpf_set_z(mpfExpected, mpz);
    if (c.lExp > 0) mpf_mul_2exp(mpfExpected, mpfExpected, c.lExp);
    if (c.lExp < 0) mpf_div_2exp(mpfExpected, mpfExpected, -c.lExp);
    __mpf_set_ld(mpf, c.x);
    EXPECT_EQ(mpf_cmp(mpf, mpfExpected), 0);
  }
  mpz_clear(mpz);
  mpf_clear(mpf);
  mpf_clear(mpfExpected);
}

TEST(SzLD, PreparesTheFormat) {
  struct Case { long double x; const char* szFormat; const char* szText; };
  const Case cases[] = {
      {1.5L, nullptr, "1.5000000000000000000e+00"},
      {1.5L, "", "1.5000000000000000000e+00"},
      {1.5L, "x=%8.3Lf", "x=   1.500"},
      {1.5L, "%.3lf", "1.500"},             // no L: the l is taken
      {-2.25L, "[%-8Lg]", "[-2.25   ]"},
      {1.5L, "%La", "0x1.8p+0"},
      {1.5L, "100%% of %.1Lf%%", "100% of 1.5%"},
      {0x1p70L, "%.0Lf", "1180591620717411303420"},
      // Refused: no L or l before a floating letter, an argument GMP was
      // not given, a second conversion.
      {1.5L, "%.5g", "1.5000000000000000000e+00"},
      {1.5L, "abc", "1.5000000000000000000e+00"},
      {1.5L, "%s", "1.5000000000000000000e+00"},
      {1.5L, "%n", "1.5000000000000000000e+00"},
      {1.5L, "%Ln", "1.5000000000000000000e+00"},
      {1.5L, "%Ld", "1.5000000000000000000e+00"},
      {1.5L, "%*Lf", "1.5000000000000000000e+00"},
      {1.5L, "%.*Lf", "1.5000000000000000000e+00"},
      {1.5L, "%1$Lf", "1.5000000000000000000e+00"},
      {1.5L, "%Lf %Lf", "1.5000000000000000000e+00"},
      {1.5L, "%Lf %s", "1.5000000000000000000e+00"},
      {1.5L, "%Lf%", "1.5000000000000000000e+00"},
      {1.5L, "%L", "1.5000000000000000000e+00"},
      // GMP's float of default precision: sign of zero lost, 21 digits.
      {-0.0L, nullptr, "0.0000000000000000000e+00"},
      {LDBL_MAX, nullptr, "1.1897314953572317650e+4932"},
      {LDBL_TRUE_MIN, nullptr, "3.6451995318824746025e-4951"},
  };
  char szBuffer[256];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szFormat ? c.szFormat : "(null)");
    EXPECT_EQ(__szLD(szBuffer, c.x, c.szFormat), szBuffer);
    EXPECT_STREQ(szBuffer, c.szText);
  }
}

TEST(SzLD, CallerFormatMustBeShorterThan128Characters) {
  char szBuffer[512];
  const std::string sz127 = std::string(122, 'a') + "%.3Lf";
  __szLD(szBuffer, 1.5L, sz127.c_str());
  EXPECT_EQ(std::string(szBuffer), std::string(122, 'a') + "1.500");
  const std::string sz128 = std::string(123, 'a') + "%.3Lf";
  __szLD(szBuffer, 1.5L, sz128.c_str());
  EXPECT_STREQ(szBuffer, "1.5000000000000000000e+00");
  const std::string sz200 = std::string(195, 'a') + "%.3Lf";
  __szLD(szBuffer, 1.5L, sz200.c_str());
  EXPECT_STREQ(szBuffer, "1.5000000000000000000e+00");
}

// iSzLDn writes at most nSize bytes, the NUL included, and returns the
// length of the whole text that __szLD would write: a prefix of it when the
// text is cut.  The bytes beyond nSize stay as they were.
TEST(SzLDn, NeverWritesPastTheSizeAndSaysWhenItCut) {
  const struct {
    long double x;
    const char* szFormat;
    int iLength;
  } cases[] = {
      {1.5L, nullptr, 25},
      {1e100L, "%Lf", 107},          // the overflow of a char[64]
      {-LDBL_MAX, "%.0Lf", 4934},    // the longest "%.0Lf" text
      {LDBL_TRUE_MIN, "%.4La", 0},   // (length from __szLD below)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szFormat ? c.szFormat : "(null)");
    std::string strWhole(6000, '\0');
    __szLD(&strWhole[0], c.x, c.szFormat);
    strWhole.resize(std::strlen(strWhole.c_str()));
    if (c.iLength) {
      EXPECT_EQ(strWhole.size(), static_cast<size_t>(c.iLength));
    }
    const int iWhole = static_cast<int>(strWhole.size());
    EXPECT_EQ(iSzLDn(nullptr, 0, c.x, c.szFormat), iWhole);
    for (size_t nSize : {size_t{1}, size_t{2}, strWhole.size(),
                         strWhole.size() + 1, strWhole.size() + 2}) {
      std::string strOut(nSize + 8, '#');
      EXPECT_EQ(iSzLDn(&strOut[0], nSize, c.x, c.szFormat), iWhole);
      const size_t nKept = std::min(nSize - 1, strWhole.size());
      EXPECT_EQ(strOut.substr(0, nKept), strWhole.substr(0, nKept));
      EXPECT_EQ(strOut[nKept], '\0');
      EXPECT_EQ(strOut.substr(nSize), std::string(8, '#')) << nSize;
    }
  }
}

TEST(MpzSetLd, KeepsAtMost21SignificantDigits) {
  struct Case { long double x; const char* szValue; };
  const Case cases[] = {
      {0x1p64L, "18446744073709551616"},
      {0x1p70L, "1180591620717411303420"},  // 2^70 = ...303424
      // The long double nearest 1e30 is 1000000000000000000024696061952.
      {1e30L, "1000000000000000000020000000000"},
      {0.0L, "0"},   {-0.0L, "0"},   {-2.0L, "-2"},
      {12345678901234567890.0L, "12345678901234567890"},
      {-0x1p63L, "-9223372036854775808"},
      // GMP's formatted output rounds halves away from zero.
      {0.5L, "1"},   {-0.5L, "-1"},  {2.5L, "3"},  {0.25L, "0"},
      {1e-4000L, "0"}, {LDBL_TRUE_MIN, "0"},
  };
  mpz_t mpz;
  mpz_init(mpz);
  for (const Case& c : cases) {
    mpz_set_ui(mpz, 12345);
    __mpz_set_ld(mpz, c.x);
    EXPECT_EQ(szOfMpz(mpz), c.szValue) << static_cast<double>(c.x);
  }
  // The largest long double: its 21 leading digits, then zeros, 4933 in all.
  __mpz_set_ld(mpz, LDBL_MAX);
  const std::string strMax = szOfMpz(mpz);
  EXPECT_EQ(strMax.size(), 4933u);
  EXPECT_EQ(strMax.substr(0, 21), "118973149535723176502");
  EXPECT_EQ(strMax.find_first_not_of('0', 21), std::string::npos);
  mpz_clear(mpz);
}

// Infinities and NaNs have no digits: fatal, naming the function called.
TEST(LdConvertDeathTest, NonFiniteArgumentsAreFatal) {
  const auto kFatal = ::testing::ExitedWithCode(1);
  mpf_t mpf;
  mpf_init(mpf);
  mpz_t mpz;
  mpz_init(mpz);
  char szBuffer[64];
  EXPECT_EXIT(__mpf_set_ld(mpf, kInf), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to __mpf_set_ld\\.\n$");
  EXPECT_EXIT(__mpf_set_ld(mpf, kNaN), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to __mpf_set_ld\\.\n$");
  EXPECT_EXIT(__szLD(szBuffer, -kInf, nullptr), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to __szLD\\.\n$");
  EXPECT_EXIT(__szLD(szBuffer, kNaN, "%Lf"), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to __szLD\\.\n$");
  EXPECT_EXIT(iSzLDn(szBuffer, sizeof szBuffer, kInf, nullptr), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to iSzLDn\\.\n$");
  EXPECT_EXIT(__mpz_set_ld(mpz, kInf), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to __mpz_set_ld\\.\n$");
  EXPECT_EXIT(__mpz_set_ld(mpz, -kNaN), kFatal,
              "^\n ERROR: Infinite or NaN argument passed to __mpz_set_ld\\.\n$");
  mpz_clear(mpz);
  mpf_clear(mpf);
}
