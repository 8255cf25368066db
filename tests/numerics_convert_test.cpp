// tests/numerics_convert_test.cpp - conversions between GMP numbers and
// machine types, the comparison with a long double, e^x and x^y into an
// integer, and the logarithms of big integers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "numerics.h"
#include "tests/test_mpz.h"

namespace {

using Mpz = Z;

struct Mpf {
  mpf_t f;
  explicit Mpf(mp_bitcnt_t bits = 256) { mpf_init2(f, bits); }
  ~Mpf() { mpf_clear(f); }
};

// Distance in units in the last place between two finite long doubles of
// the same sign.
long double ldUlps(long double x, long double ref) {
  const long double ulp = std::nextafter(ref, std::numeric_limits<long double>::infinity()) - ref;
  return std::fabs(x - ref) / ulp;
}

const long double kInf = std::numeric_limits<long double>::infinity();
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// ---------------------------------------------------------------- readers

TEST(MpzSetStr, LeadingPlusIsReadAndRestored) {
  struct Case { const char* szText; int iBase; int iStatus; const char* szValue; };
  const Case cases[] = {
      {"+123", 10, 0, "123"},   {"  +123", 10, 0, "123"}, {"\t+7", 10, 0, "7"},
      {"-45", 10, 0, "-45"},    {"+0x1F", 0, 0, "31"},    {"12a", 10, -1, nullptr},
      {"+-3", 10, 0, "-3"}, {"++3", 10, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szText);
    char szText[32];
    std::strcpy(szText, c.szText);
    Mpz n;
    EXPECT_EQ(__mpz_set_str(n.z, szText, c.iBase), c.iStatus);
    EXPECT_STREQ(szText, c.szText);  // the "+" is back
    if (c.szValue) {
      EXPECT_EQ(n.str(), c.szValue);
    }
  }
}

TEST(MpfSetStr, LeadingPlusIsReadAndRestored) {
  char szText[] = " +1.5e3";
  Mpf x;
  EXPECT_EQ(__mpf_set_str(x.f, szText, 10), 0);
  EXPECT_STREQ(szText, " +1.5e3");
  EXPECT_EQ(mpf_cmp_ui(x.f, 1500), 0);
  char szBad[] = "+1.5x";
  EXPECT_EQ(__mpf_set_str(x.f, szBad, 10), -1);
  EXPECT_STREQ(szBad, "+1.5x");
}

// ------------------------------------------------------- unsigned 64 bits

TEST(MpzUll, RoundTripsAtTheHalfAndFullWidths) {
  const uint64_t values[] = {0, 1, 4294967295ull, 4294967296ull, 4294967297ull,
                             0x123456789ABCDEF0ull, 18446744073709551615ull};
  for (uint64_t v : values) {
    SCOPED_TRACE(v);
    Mpz n("-99");  // whatever it held is replaced
    __mpz_set_ull(n.z, v);
    EXPECT_EQ(n.str(), std::to_string(v));
    EXPECT_EQ(__mpz_get_ull(n.z), v);
  }
}

TEST(MpzUllDeathTest, OutsideTheDomainIsFatalWithTheNumber) {
  const char* texts[] = {"18446744073709551616", "-1",
                         "340282366920938463463374607431768211456"};
  for (const char* sz : texts) {
    Mpz n(sz);
    const std::string strExpected =
        std::string("^\n\n ERROR: Domain error in __mpz_get_ull:\nmpz=") + sz + "\n\n$";
    EXPECT_EXIT(__mpz_get_ull(n.z), ::testing::ExitedWithCode(1), strExpected);
  }
}

// ------------------------------------------------------------ long double

TEST(MpzGetLd, NearestLongDoubleTiesAwayFromZero) {
  const std::string sz3e600 = "3" + std::string(600, '0');
  struct Case { const char* szN; long double ldExpected; };
  const Case cases[] = {
      {"0", 0.0L},
      {"-7", -7.0L},
      {"18446744073709551615", 18446744073709551615.0L},  // 64 bits: exact
      // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2.
      {"18446744073709551617", 18446744073709551618.0L},
      {"-18446744073709551617", -18446744073709551618.0L},
      {"1000000000000000000000000000000", 1e30L},
      // 601 digits, longer than the reader's 511-character working copy
      {sz3e600.c_str(), 3e600L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szN);
    Mpz n(c.szN);
    EXPECT_EQ(__mpz_get_ld(n.z), c.ldExpected);
  }
}

TEST(MpfGetLd, RoundsTo26DigitsThenToLongDouble) {
  Mpf x;
  mpf_set_ui(x.f, 1);
  mpf_div_ui(x.f, x.f, 3);
  EXPECT_EQ(__mpf_get_ld(x.f), 1.0L / 3.0L);

  // 2^64 + 1 exactly: a tie, away from zero.
  mpf_set_str(x.f, "18446744073709551617", 10);
  EXPECT_EQ(__mpf_get_ld(x.f), 18446744073709551618.0L);
  mpf_neg(x.f, x.f);
  EXPECT_EQ(__mpf_get_ld(x.f), -18446744073709551618.0L);

  // 2^64 + 1 - 10^-7 is nearer 2^64, but 26 digits make it the tie
  // 18446744073709551617.000000, which then rounds up.
  mpf_set_str(x.f, "18446744073709551616.9999999", 10);
  EXPECT_EQ(__mpf_get_ld(x.f), 18446744073709551618.0L);
}

TEST(MpfSetLd2, ThroughDoublePrecisionClampedToItsRange) {
  struct Case { long double x; double dExpected; };
  const Case cases[] = {
      {1.0L / 3.0L, 1.0 / 3.0},  // the double, not the long double
      {LDBL_MAX, DBL_MAX},       {-LDBL_MAX, -DBL_MAX},
      {kInf, DBL_MAX},           {-kInf, -DBL_MAX},
      {1e300L, 1e300},           {0.0L, 0.0},
      // Above DBL_MAX by less than half a unit of a double: still clamped.
      {static_cast<long double>(DBL_MAX) * (1 + 0x1p-60L), DBL_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    Mpf x(64);
    __mpf_set_ld2(x.f, c.x);
    EXPECT_EQ(mpf_get_d(x.f), c.dExpected);
  }
}

TEST(MpfSetLd2, NaNGivesZero) {
  Mpf x;
  mpf_set_ui(x.f, 5);
  __mpf_set_ld2(x.f, kNaN);
  EXPECT_EQ(mpf_sgn(x.f), 0);
  __mpf_set_ld2(x.f, -kNaN);
  EXPECT_EQ(mpf_sgn(x.f), 0);
}

// ------------------------------------------------------------- comparison

int iSign(int i) { return (i > 0) - (i < 0); }

TEST(MpzCmpLd, ComparesWithXRoundedToAnInteger) {
  struct Case { const char* szN; long double x; int iExpected; };
  const Case cases[] = {
      {"5", 0.0L, 1},     {"0", 0.0L, 0},      {"0", -0.0L, 0},
      {"-3", 0.0L, -1},   {"-3", -0.0L, -1},   {"0", -0.1L, 1},
      {"2", 2.4L, 0},     {"0", 0.3L, 0},      {"3", 2.4L, 1},
      {"2", 2.5L, -1},    {"-2", -2.4L, 0},    {"-3", -2.4L, -1},
      {"-2", -2.5L, 1},   {"7", 1e30L, -1},    {"-7", -1e30L, 1},
      // 2^70 as a long double converts with 21 significant digits to
      // 1180591620717411303420, below 2^70.
      {"1180591620717411303424", 0x1p70L, 1},
      {"1180591620717411303420", 0x1p70L, 0},
      // The long double nearest 10^30 is 1000000000000000000024696061952;
      // 21 digits give 1000000000000000000020000000000.
      {"1000000000000000000000000000000", 1e30L, -1},
      {"1000000000000000000020000000000", 1e30L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.szN) + " vs " + std::to_string(static_cast<double>(c.x)));
    Mpz n(c.szN);
    EXPECT_EQ(iSign(__mpz_cmp_ld(n.z, c.x)), c.iExpected);
  }
}

// Infinities lie beyond every integer; a NaN is ordered by its sign bit as
// IEEE 754's total order places it (positive NaN above +infinity).
TEST(MpzCmpLd, InfinitiesAndNaNs) {
  const char* texts[] = {"-5", "0", "5", "1000000000000000000000000000000000000"};
  for (const char* sz : texts) {
    SCOPED_TRACE(sz);
    Mpz n(sz);
    EXPECT_EQ(iSign(__mpz_cmp_ld(n.z, kInf)), -1);
    EXPECT_EQ(iSign(__mpz_cmp_ld(n.z, -kInf)), 1);
    EXPECT_EQ(iSign(__mpz_cmp_ld(n.z, kNaN)), -1);
    EXPECT_EQ(iSign(__mpz_cmp_ld(n.z, -kNaN)), 1);
  }
}

// ---------------------------------------------------------- e^x and x^y

TEST(MpzExpPow, RoundedToTheNearestInteger) {
  Mpz n;
  struct ExpCase { long double x; const char* strExpected; };
  // e^10 = 22026.4657948067165169579... (mpmath: exp(10))
  const ExpCase exps[] = {{0, "1"}, {-1, "0"}, {1, "3"}, {10, "22026"}, {-20000, "0"}};
  for (const ExpCase& c : exps) {
    SCOPED_TRACE(static_cast<double>(c.x));
    __mpz_expl(n.z, c.x);
    EXPECT_EQ(n.str(), c.strExpected);
  }
  struct PowCase { long double b, y; const char* strExpected; };
  const PowCase pows[] = {{10, 3, "1000"},
                          {2, 0.5L, "1"},
                          {2, 64, "18446744073709551616"},
                          {0.5L, 3, "0"}};
  for (const PowCase& c : pows) {
    SCOPED_TRACE(c.strExpected);
    __mpz_powl(n.z, c.b, c.y);
    EXPECT_EQ(n.str(), c.strExpected);
  }
}

TEST(MpzExpPowDeathTest, DomainAndNonFiniteResultsAreFatal) {
  Mpz n;
  const char* szBase = "^\n ERROR: Domain error \\(base <= 0\\) in __mpz_powl\\.\n\n$";
  EXPECT_EXIT(__mpz_powl(n.z, 0, 2), ::testing::ExitedWithCode(1), szBase);
  EXPECT_EXIT(__mpz_powl(n.z, -0.0L, 2), ::testing::ExitedWithCode(1), szBase);
  EXPECT_EXIT(__mpz_powl(n.z, -2, 2), ::testing::ExitedWithCode(1), szBase);
  // e^12000 and 10^5000 exceed the largest long double (about 1.19e4932).
  EXPECT_EXIT(__mpz_expl(n.z, 12000), ::testing::ExitedWithCode(1),
              "^\n ERROR: Non-finite result in __mpz_expl\\.\n\n$");
  EXPECT_EXIT(__mpz_expl(n.z, kNaN), ::testing::ExitedWithCode(1),
              "^\n ERROR: Non-finite result in __mpz_expl\\.\n\n$");
  EXPECT_EXIT(__mpz_powl(n.z, 10, 5000), ::testing::ExitedWithCode(1),
              "^\n ERROR: Non-finite result in __mpz_powl\\.\n\n$");
  EXPECT_EXIT(__mpz_powl(n.z, kNaN, 2), ::testing::ExitedWithCode(1),
              "^\n ERROR: Non-finite result in __mpz_powl\\.\n\n$");
}

TEST(MpzExpPow, LargestFiniteResultsConvert) {
  // e^11356 = 7.0491457999856624384...e4931 (mpmath: exp(11356)) and
  // 10^4900 are finite; 21 significant digits survive.
  Mpz n;
  __mpz_expl(n.z, 11356);
  const std::string strE = n.str();
  EXPECT_EQ(strE.size(), 4932u);
  // x log2 e carries a relative error near 2^-64, magnified by x in e^x.
  EXPECT_EQ(strE.substr(0, 12), "704914579998");
  __mpz_powl(n.z, 10, 4900);
  Mpz ten;
  mpz_ui_pow_ui(ten.z, 10, 4900);
  mpz_sub(n.z, n.z, ten.z);
  mpz_abs(n.z, n.z);
  // t = 4900 log2 10 is near 16277 and good to about 2^-49 absolute, so 2^t
  // is good to a relative 2^-49 (below 10^-14).
  mpz_ui_pow_ui(ten.z, 10, 4900 - 14);
  EXPECT_LT(mpz_cmp(n.z, ten.z), 0);
}

// ------------------------------------------------------------ logarithms

TEST(MpzLog10l, PowersOfTenAreExact) {
  EXPECT_EQ(__mpz_log10l(Mpz("1").z), 0.0L);
  EXPECT_EQ(__mpz_log10l(Mpz("10").z), 1.0L);
  EXPECT_EQ(__mpz_log10l(Mpz("1000").z), 3.0L);
  Mpz n;
  mpz_ui_pow_ui(n.z, 10, 100);
  EXPECT_EQ(__mpz_log10l(n.z), 100.0L);
  EXPECT_EQ(__mpz_logl(Mpz("1").z), 0.0L);
}

TEST(MpzLog10l, AgreesWithMpmath) {
  // References: /usr/bin/python3, mpmath with mp.dps = 50.
  struct Case { unsigned long ulExp2; long double ldLog10, ldLn; };
  const Case cases[] = {
      // log10(2), log(2)
      {1, 0.301029995663981195213738894724L, 0.693147180559945309417232121458L},
      // 64*log10(2), 64*log(2): a number of 20 digits, the mantissa complete
      {64, 19.2659197224947964936792892624L, 44.3614195558364998027028557733L},
      // 200*log10(2), 200*log(2): 61 digits, the mantissa cut to 23
      {200, 60.2059991327962390427477789449L, 138.629436111989061883444642292L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ulExp2);
    Mpz n;
    mpz_ui_pow_ui(n.z, 2, c.ulExp2);
    EXPECT_LE(ldUlps(__mpz_log10l(n.z), c.ldLog10), 2.0L);
    EXPECT_LE(ldUlps(__mpz_logl(n.z), c.ldLn), 2.0L);
  }
}

TEST(MpzLog10l, MillionDigitNumber) {
  // 2^3321928 has 1000000 digits; log10 = 999999.971436057723853985219074...
  // (mpmath: 3321928*log10(2), mp.dps = 50).
  Mpz n;
  mpz_ui_pow_ui(n.z, 2, 3321928);
  Mpz p;
  mpz_ui_pow_ui(p.z, 10, 999999);
  ASSERT_GT(mpz_cmp(n.z, p.z), 0);
  mpz_mul_ui(p.z, p.z, 10);
  ASSERT_LT(mpz_cmp(n.z, p.z), 0);
  EXPECT_LE(ldUlps(__mpz_log10l(n.z), 999999.971436057723853985219074L), 1.0L);
}

TEST(MpzLogl, Ln10IsTheNearestLongDouble) {
  // log10 10 is exactly 1, so the result is the constant ln 10 itself.
  char szHex[23];
  EXPECT_STREQ(szLDtoHex(szHex, __mpz_logl(Mpz("10").z)), "0x4000935D8DDDAAA8AC17");
}

TEST(MpzLog10lDeathTest, NonPositiveIsFatal) {
  const char* szMsg = "^\n ERROR: Domain error in __mpz_log10l\\.\n\n$";
  EXPECT_EXIT(__mpz_log10l(Mpz("0").z), ::testing::ExitedWithCode(1), szMsg);
  EXPECT_EXIT(__mpz_log10l(Mpz("-5").z), ::testing::ExitedWithCode(1), szMsg);
  EXPECT_EXIT(__mpz_logl(Mpz("0").z), ::testing::ExitedWithCode(1), szMsg);
}

}  // namespace
