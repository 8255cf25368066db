// Regression tests for faults that fuzzing found in the long-double
// conversions: a value just below one half rounded to 1, and a "%LF"
// format that made GMP read past its copy of the format.
#include <gtest/gtest.h>

#include <cstring>

#include "numerics.h"

TEST(NumericsRegress, MpzSetLdBelowOneHalfIsZero) {
  // GMP's "%.0Ff" rounds 0.4996 to 0.500 before dropping the fraction.
  struct Case { long double x; long lExpected; };
  const Case cases[] = {
      {0.4996L, 0},         {-0.4996L, 0},  {0.4999L, 0},
      {0.5L - 0x1p-65L, 0}, {-(0.5L - 0x1p-65L), 0},
      {0x1p-16445L, 0},     // the smallest subnormal
      {0.5L, 1},            {-0.5L, -1},    {0.5L + 0x1p-64L, 1},
      {1.4996L, 1},         {2.5L, 3},      {-2.5L, -3},
  };
  mpz_t mpz;
  mpz_init(mpz);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    __mpz_set_ld(mpz, c.x);
    EXPECT_EQ(mpz_cmp_si(mpz, c.lExpected), 0);
  }
  mpz_clear(mpz);
}

TEST(NumericsRegress, SzLdRefusesTheUpperCaseFConversion) {
  // GMP knows a, A, e, E, f, g, G for floats but no F: "%LF" falls back to
  // the default format (the sanitizer build reported the over-read).
  char szDefault[64], szGot[64];
  __szLD(szDefault, 1.5L, nullptr);
  for (const char* szFormat : {"%LF", "%.3lF", "x%LFy"}) {
    SCOPED_TRACE(szFormat);
    EXPECT_STREQ(__szLD(szGot, 1.5L, szFormat), szDefault);
  }
  EXPECT_STREQ(__szLD(szGot, 1.5L, "%.3Lf"), "1.500");
}
