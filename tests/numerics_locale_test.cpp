// Every text that the numerics write or read is the same under a host's
// decimal-comma locale as in the C locale: the decimal reader, the
// formatters, GMP's readers behind the leading-plus rule, and the
// conversions and logarithms built on them.  (An earlier version gave
// __mpz_log10l(1234) = 3 under de_DE.UTF-8: its mantissa text "1.234" was
// read by a locale-dependent reader.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "numerics.h"
#include "numerics_decimal_comma.h"

namespace {

bool bSameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

TEST_F(DecimalComma, DecimalReaderKeepsThePoint) {
  const struct {
    const char* szText;
    long double ldValue;
    int iEnd;
  } cases[] = {
      {"1.5", 1.5L, 3},
      {"1,5", 1, 1},
      {"-2.5e-1", -0.25L, 7},
      {"18446744073709551617", 18446744073709551618.0L, 20},
      {"0x1.8p1", 3, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szText);
    char* pchEnd = nullptr;
    EXPECT_TRUE(bSameBits(___strtold(c.szText, &pchEnd), c.ldValue));
    EXPECT_EQ(pchEnd - c.szText, c.iEnd);
  }
}

TEST_F(DecimalComma, FormattersWriteThePoint) {
  char szBuffer[64];
  EXPECT_STREQ(__szLD(szBuffer, 1.5L, nullptr), "1.5000000000000000000e+00");
  EXPECT_STREQ(__szLD(szBuffer, -1.5L, "x=%8.3Lf"), "x=  -1.500");
  EXPECT_EQ(iSzLDn(szBuffer, sizeof szBuffer, 0.25L, "%.2Lf"), 4);
  EXPECT_STREQ(szBuffer, "0.25");
  EXPECT_STREQ(szLDtoHex(szBuffer, 1.0L), "0x3FFF8000000000000000");
  EXPECT_STREQ(__szLL(szBuffer, -1234567890123LL), "-1234567890123");
  EXPECT_STREQ(__szULL(szBuffer, 18446744073709551615ull),
               "18446744073709551615");
}

TEST_F(DecimalComma, GmpReadersAndConversions) {
  mpf_t mpf;
  mpf_init2(mpf, 128);
  char szFloat[] = "+2.25";
  EXPECT_EQ(__mpf_set_str(mpf, szFloat, 10), 0);
  EXPECT_EQ(mpf_cmp_d(mpf, 2.25), 0);
  EXPECT_STREQ(szFloat, "+2.25");
  char szComma[] = "2,25";
  EXPECT_EQ(__mpf_set_str(mpf, szComma, 10), -1);  // GMP's C syntax
  mpf_set_d(mpf, 1.25);
  EXPECT_EQ(__mpf_get_ld(mpf), 1.25L);
  mpf_clear(mpf);

  mpz_t mpz;
  mpz_init(mpz);
  char szInt[] = " +123";
  EXPECT_EQ(__mpz_set_str(mpz, szInt, 10), 0);
  EXPECT_EQ(mpz_cmp_ui(mpz, 123), 0);
  __mpz_set_ld(mpz, 2.5L);
  EXPECT_EQ(mpz_cmp_ui(mpz, 3), 0);
  EXPECT_EQ(__mpz_cmp_ld(mpz, 2.6L), 0);
  mpz_set_str(mpz, "18446744073709551617", 10);
  EXPECT_EQ(__mpz_get_ld(mpz), 18446744073709551618.0L);
  mpz_clear(mpz);
}

// The logarithms under de_DE.UTF-8 have the bits they have in the C
// locale; mpmath.log10(1234) = 3.09131515969722286...
TEST_F(DecimalComma, LogarithmsOfIntegersAreThoseOfTheCLocale) {
  mpz_t mpz;
  mpz_init(mpz);
  for (const char* szN : {"1234", "999999999999999999999999999", "7"}) {
    SCOPED_TRACE(szN);
    mpz_set_str(mpz, szN, 10);
    std::setlocale(LC_ALL, "C");
    const long double ldLog10 = __mpz_log10l(mpz);
    const long double ldLn = __mpz_logl(mpz);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_TRUE(bSameBits(__mpz_log10l(mpz), ldLog10));
    EXPECT_TRUE(bSameBits(__mpz_logl(mpz), ldLn));
  }
  mpz_set_ui(mpz, 1234);
  EXPECT_NEAR(static_cast<double>(__mpz_log10l(mpz)), 3.0913151596972229,
              1e-15);
  mpz_clear(mpz);
}

}  // namespace
