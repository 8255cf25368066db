// Tests of the decimal reader ___strtold: halfway texts rounded away from
// zero through GMP, the runtime's value and end pointer as fallback, long
// texts read whole, and the edges of the normal range.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "numerics.h"

namespace {

bool bSameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

}  // namespace

TEST(Strtold, NullOrEmptyTextGivesZeroAndLeavesTheEndSlot) {
  char szMarker[] = "marker";
  char* pchEnd = szMarker;
  EXPECT_TRUE(bSameBits(___strtold(nullptr, &pchEnd), 0.0L));
  EXPECT_EQ(pchEnd, szMarker);
  EXPECT_TRUE(bSameBits(___strtold("", &pchEnd), 0.0L));
  EXPECT_EQ(pchEnd, szMarker);
  EXPECT_EQ(___strtold("", nullptr), 0.0L);
}

// Expected values are exact: each is a long double written with its 64-bit
// significand, and halfway texts are the exact decimal midpoints.
TEST(Strtold, ReadsTheFirstWordRoundingTiesAwayFromZero) {
  struct Case { const char* szText; long double ldValue; int iEnd; };
  const Case cases[] = {
      // 2^64 + 1, halfway between 2^64 and 2^64 + 2.
      {"18446744073709551617", 18446744073709551618.0L, 20},
      {"-18446744073709551617", -18446744073709551618.0L, 21},
      {"+18446744073709551617", 18446744073709551618.0L, 21},
      // 2^64 + 5: ties to even would give 2^64 + 4.
      {"18446744073709551621", 18446744073709551622.0L, 20},
      // 1 + 2^-64, halfway between 1 and 1 + 2^-63.
      {"1.0000000000000000000542101086242752217003726400434970855712890625",
       1 + 0x1p-63L, 66},
      {"-1.0000000000000000000542101086242752217003726400434970855712890625",
       -1 - 0x1p-63L, 67},
      // Just below the midpoint rounds down.
      {"18446744073709551616.9999999999999", 18446744073709551616.0L, 34},
      // 2^65 - 1 carries into the next binade: significand 2^63, 2^65.
      {"36893488147419103231", 0x1p65L, 20},
      // Every integer below 2^64 is exact; blanks around the word.
      {"  12345678901234567890  ", 12345678901234567890.0L, 22},
      {"12 34", 12, 2},  // only the first word
      {"\t+1.5e3\n", 1500, 7},
      {"1e5", 100000, 3},
      {".5", 0.5L, 2},
      // The ends of the normal range.
      {"3.3621031431120935063e-4932", LDBL_MIN, 27},
      {"1.18973149535723176502e+4932", LDBL_MAX, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szText);
    char* pchEnd = nullptr;
    EXPECT_TRUE(bSameBits(___strtold(c.szText, &pchEnd), c.ldValue));
    EXPECT_EQ(pchEnd - c.szText, c.iEnd);
  }
  // The runtime itself rounds the first midpoint to even.
  EXPECT_EQ(std::strtold("18446744073709551617", nullptr),
            18446744073709551616.0L);
}

TEST(Strtold, TextsGmpRefusesGiveTheRuntimesValue) {
  struct Case { const char* szText; int iEnd; };
  const Case cases[] = {
      {"-0", 2},        // GMP's zero has no sign: the runtime's -0
      {"1.5xyz", 3},    // end pointer at "xyz"
      {"0x10", 4},      {"inf", 3},  {"-infinity", 9},
      {"abc", 0},       {"   ", 0},  {"0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szText);
    char* pchEnd = nullptr;
    char* pchRuntimeEnd = nullptr;
    const long double ldRuntime = std::strtold(c.szText, &pchRuntimeEnd);
    EXPECT_TRUE(bSameBits(___strtold(c.szText, &pchEnd), ldRuntime));
    EXPECT_EQ(pchEnd, pchRuntimeEnd);
    EXPECT_EQ(pchEnd - c.szText, c.iEnd);
  }
  EXPECT_TRUE(std::signbit(___strtold("-0", nullptr)));
  EXPECT_EQ(___strtold("1.5xyz", nullptr), 1.5L);
  EXPECT_TRUE(std::isnan(___strtold("nan", nullptr)));
}

// Beyond the normal range the field assembly has no exponent to write: the
// runtime's infinity, subnormal or zero comes back, with its end pointer.
TEST(Strtold, OutsideTheNormalRangeGivesTheRuntimesValue) {
  const char* cases[] = {
      "1e5000", "-1e5000",
      "1.18973149535723176508e+4932",  // rounds past LDBL_MAX
      "1e-4940", "-2.5e-4945", "1e-4950", "3.3621031431120935e-4932",
      "1e-99999999999",  // far below: must not walk bit by bit
      "1e99999999999",
  };
  for (const char* szText : cases) {
    SCOPED_TRACE(szText);
    char* pchEnd = nullptr;
    char* pchRuntimeEnd = nullptr;
    const long double ldRuntime = std::strtold(szText, &pchRuntimeEnd);
    EXPECT_TRUE(bSameBits(___strtold(szText, &pchEnd), ldRuntime));
    EXPECT_EQ(pchEnd, pchRuntimeEnd);
  }
  EXPECT_EQ(___strtold("1e5000", nullptr),
            std::numeric_limits<long double>::infinity());
}

TEST(Strtold, LongTextsAreReadWhole) {
  // 600 digits: a copy cut at 511 characters would read 10^89 times less.
  std::string szLong;
  for (int i = 0; i < 60; ++i) szLong += "1234567890";
  char* pchEnd = nullptr;
  EXPECT_TRUE(bSameBits(___strtold(szLong.c_str(), &pchEnd),
                        std::strtold(szLong.c_str(), nullptr)));
  EXPECT_EQ(pchEnd - szLong.c_str(), 600);

  // (2^64 + 1) * 2^-600 = (2^64 + 1) * 5^600 / 10^600: a midpoint with 600
  // decimals, whose last digit decides that it is a tie.
  mpz_t mpz;
  mpz_init(mpz);
  mpz_ui_pow_ui(mpz, 5, 600);
  mpz_mul_2exp(mpz, mpz, 64);
  mpz_t mpz5;
  mpz_init(mpz5);
  mpz_ui_pow_ui(mpz5, 5, 600);
  mpz_add(mpz, mpz, mpz5);
  std::string szDigits(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&szDigits[0], 10, mpz);
  szDigits.resize(std::strlen(szDigits.c_str()));
  mpz_clear(mpz);
  mpz_clear(mpz5);
  ASSERT_LE(szDigits.size(), 600u);
  const std::string szTie =
      "0." + std::string(600 - szDigits.size(), '0') + szDigits;
  ASSERT_EQ(szTie.size(), 602u);
  EXPECT_TRUE(bSameBits(___strtold(szTie.c_str(), &pchEnd),
                        0x8000000000000001P-599L));
  EXPECT_EQ(pchEnd - szTie.c_str(), 602);

  // The working copy grown for the long texts serves short ones as before.
  EXPECT_EQ(___strtold("7", nullptr), 7);
}

TEST(Strtold, GmpPathIgnoresTheCallersRounding) {
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const long double ldTie = ___strtold("18446744073709551617", nullptr);
  const long double ldUp = std::strtold("0.7", nullptr);
  const long double ldSeven = ___strtold("0.7", nullptr);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(ldTie, 18446744073709551618.0L);
  // 0.7 * 2^64 = 0xB333333333333333.33...: nearest lies below, upward above.
  EXPECT_EQ(ldSeven, 0xB333333333333333P-64L);
  EXPECT_EQ(ldUp, 0xB333333333333334P-64L);
}
