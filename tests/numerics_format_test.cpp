// tests/numerics_format_test.cpp - the long-double bit pattern in
// hexadecimal and the decimal formatting of 64-bit integers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numerics.h"

namespace {

// The expected texts are "0x", four digits for the sign bit and 15-bit exponent, then sixteen for
// the significand, whose leading integer bit is stored. So -2.0 sets the sign bit over exponent
// field 4000, giving C000, followed by 8000000000000000.
TEST(SzLDtoHex, SignExponentThenSignificand) {
  struct Case { long double x; const char* szExpected; };
  const Case cases[] = {
      {1.0L, "0x3FFF8000000000000000"},
      {-2.0L, "0xC0008000000000000000"},
      {0.0L, "0x00000000000000000000"},
      {-0.0L, "0x80000000000000000000"},
      {std::numeric_limits<long double>::infinity(), "0x7FFF8000000000000000"},
      {LDBL_MAX, "0x7FFEFFFFFFFFFFFFFFFF"},
      {std::numeric_limits<long double>::denorm_min(), "0x00000000000000000001"},
      {1.0L + 0x1p-63L, "0x3FFF8000000000000001"},
  };
  for (const Case& c : cases) {
    char szBuffer[32];
    // Leaves no NUL in the buffer, so the comparison below can pass only if szLDtoHex writes its
    // own terminator.
    std::memset(szBuffer, 'x', sizeof szBuffer);
    EXPECT_EQ(szLDtoHex(szBuffer, c.x), szBuffer);
    EXPECT_STREQ(szBuffer, c.szExpected);
  }
}

// Every threshold between one, two and three nine-digit groups, from both
// sides, inner groups that need their zero padding, and the extremes.
TEST(SzLL, EveryGroupBoundary) {
  // 1000000007000000009 splits into 1, 000000007 and 000000009, so dropped padding would shorten
  // the text. The minimum has no positive int64_t counterpart, hence its place beside minimum + 1.
  const int64_t values[] = {
      0, 1, -1, 9, 10, 999999999, 1000000000, 1000000001, -999999999, -1000000000,
      1000000000000000000 - 1, 1000000000000000000, 1000000000000000001,
      -(1000000000000000000 - 1), -1000000000000000000, -1000000000000000001,
      1000000007000000009, 2000000000000000000, 123000000000000456,
      std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() + 1,
      std::numeric_limits<int64_t>::min(),
  };
  for (int64_t v : values) {
    // Text longer than a short result such as "0" shows up if the terminator is missing.
    char szBuffer[32] = "previous contents";
    EXPECT_EQ(__szLL(szBuffer, v), szBuffer);
    EXPECT_EQ(std::string(szBuffer), std::to_string(v));
  }
  // Exactly 21 bytes: a sign, 19 digits and the NUL.
  char szBuffer[21];
  EXPECT_STREQ(__szLL(szBuffer, std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(SzULL, EveryGroupBoundary) {
  // Includes the step from 19 to 20 digits and 2^63, the first value beyond int64_t.
  const uint64_t values[] = {
      0, 1, 999999999, 1000000000, 1000000001, 999999999999999999ull,
      1000000000000000000ull, 1000000000000000001ull, 1000000001000000001ull,
      9999999999999999999ull, 10000000000000000000ull, 9223372036854775808ull,
      18446744073709551615ull,
  };
  for (uint64_t v : values) {
    char szBuffer[32] = "previous contents";
    EXPECT_EQ(__szULL(szBuffer, v), szBuffer);
    EXPECT_EQ(std::string(szBuffer), std::to_string(v));
  }
  // Twenty digits and the NUL fill this exactly.
  char szBuffer[21];
  EXPECT_STREQ(__szULL(szBuffer, 18446744073709551615ull), "18446744073709551615");
}

// Random values of every magnitude, against the standard library's own
// conversion.  Fixed seed; the failing value is reported.
TEST(SzLLAndULL, RandomValuesOfEveryLength) {
  const uint64_t ullSeed = 20090608;
  std::mt19937_64 gen(ullSeed);
  for (int i = 0; i < 20000; ++i) {
    // Shifting by 0 to 63 bits varies the length; unshifted draws would nearly all have 19 or 20
    // digits.
    const uint64_t u = gen() >> (gen() % 64);
    char szBuffer[32];
    ASSERT_EQ(std::string(__szULL(szBuffer, u)), std::to_string(u))
        << "seed " << ullSeed << " value " << u;
    // Odd rounds negate modulo 2^64: u = 5 becomes 2^64 - 5, which converts to -5.
    const int64_t s = static_cast<int64_t>((i & 1) ? 0 - u : u);  // wraps, no overflow
    ASSERT_EQ(std::string(__szLL(szBuffer, s)), std::to_string(s))
        << "seed " << ullSeed << " value " << s;
  }
}

}  // namespace
