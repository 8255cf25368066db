// Tests of the Riemann zeta function ldZeta and its table ldZ.
//
// "Emulated" values come from tests/data/analytic_reference.py (an
// independent mpmath re-implementation of the eta series with a 64-bit
// significand rounded after every operation: zeta(x), mpmath.nstr(v, 21)).
// "True" values are mpmath.zeta(x) with mp.dps = 30.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "analytic.h"
#include "analytic_expect.h"

namespace {

// The table starts all zero and is filled once.  Each check runs in a
// freshly started copy of this program ("threadsafe" death-test style
// re-executes it), so no earlier test has filled the table yet.
TEST(ZetaTable, FilledOnceOnFirstUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool bOk = true;
        for (long double ld : ldZ) bOk = bOk && ld == 0;
        vDefineZetaArray();
        bOk = bOk && ldZ[0] == -0.5L && ldZ[1] == 0 &&
              ldZ[2] == 1.6449340668482264364L && ldZ[65] == 1;
        long double ldCopy[66];
        std::memcpy(ldCopy, ldZ, sizeof ldZ);
        vDefineZetaArray();  // a second call changes nothing
        bOk = bOk && std::memcmp(ldCopy, ldZ, sizeof ldZ) == 0;
        std::exit(bOk ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        bool bOk = ldZ[0] == 0;
        // A non-integral argument is summed from the series, yet the call
        // fills the table all the same.
        ldZeta(2.5L);
        bOk = bOk && ldZ[0] == -0.5L && ldZ[3] == 1.2020569031595942854L;
        std::exit(bOk ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each decimal is the long double nearest zeta(k) printed with "%.19Le"
// (rounded from mpmath.zeta(k), mp.dps = 30); it reads back as that long
// double.  From k = 63 on, zeta(k) - 1 is below 1.5 units of 2^-63
// (mpmath: zeta(63) - 1 = 1.08e-19, zeta(64) - 1 = 5.42e-20 + 2.9e-31,
// zeta(65) - 1 = 2.71e-20).
TEST(ZetaTable, EntriesAreNearestLongDoubles) {
  vDefineZetaArray();
  EXPECT_EQ(ldZ[0], -0.5L);
  EXPECT_EQ(ldZ[1], 0);
  const struct {
    int k;
    long double ldValue;
  } entries[] = {
      {2, 1.6449340668482264364L}, {3, 1.2020569031595942854L},
      {4, 1.0823232337111381915L}, {5, 1.0369277551433699263L},
      {6, 1.0173430619844491397L}, {7, 1.0083492773819228268L},
      {8, 1.0040773561979443394L}, {10, 1.0009945751278180854L},
      {20, 1.0000009539620338727L},
  };
  for (const auto& e : entries) EXPECT_EQ(ldZ[e.k], e.ldValue) << "k = " << e.k;
  EXPECT_EQ(ldZ[63], 1 + 0x1p-63L);
  EXPECT_EQ(ldZ[64], 1 + 0x1p-63L);
  EXPECT_EQ(ldZ[65], 1.0L);
  // zeta falls towards 1: a misplaced or mistyped constant breaks the order.
  for (int k = 2; k < 65; ++k) {
    EXPECT_GE(ldZ[k], ldZ[k + 1]) << "k = " << k;
    EXPECT_GT(ldZ[k], 1) << "k = " << k;
  }
}

TEST(Zeta, IntegersZerosAndLargeArguments) {
  EXPECT_EQ(ldZeta(2), 1.6449340668482264364L);
  EXPECT_EQ(ldZeta(20), 1.0000009539620338727L);
  EXPECT_EQ(ldZeta(64), 1 + 0x1p-63L);
  EXPECT_EQ(ldZeta(0), -0.5L);
  EXPECT_EQ(ldZeta(-0.0L), -0.5L);
  EXPECT_EQ(ldZeta(-2), 0);  // the trivial zeros
  EXPECT_EQ(ldZeta(-4), 0);
  EXPECT_EQ(ldZeta(-1e30L), 0);
  EXPECT_EQ(ldZeta(65), 1);
  EXPECT_EQ(ldZeta(66), 1);
  EXPECT_EQ(ldZeta(65.5L), 1);
  EXPECT_EQ(ldZeta(100.5L), 1);
  EXPECT_EQ(ldZeta(std::numeric_limits<long double>::infinity()), 1);
  EXPECT_TRUE(std::isnan(ldZeta(std::numeric_limits<long double>::quiet_NaN())));
}

// The eta series stops after 998 terms below x = 6.32; the mean of the last
// two partial sums then leaves an error that shrinks with x.  The expected
// values are the library's (the emulation); the limit against the true value
// is the method's error, observed: 6.5e-6 at 0.5, 1.6e-8 at 1.5, 2.3e-11 at
// 2.5, 3.0e-14 at 3.5; at 10.5 and 64.5, where the tolerance ends the sum,
// within one unit of 2^-63 (elsewhere above 6.32 it can be several units:
// docs/analytic.md gives the worst over a grid).  At 64.5 the series gives
// 1 + 2^-63 where the nearest long double of the true value is 1.
TEST(Zeta, EtaSeriesValues) {
  const struct {
    long double x, ldEmulated, ldTrue, ldTrueTol;
  } cases[] = {
      {0.5L, -1.46034495146312091765L, -1.46035450880958681288949915252L,
       1e-5L},
      {1.5L, 2.61237530809652933697L, 2.61237534868548834334856756792L,
       2e-8L},
      {2.5L, 1.3414872572202363179L, 1.34148725725091717975676969335L,
       3e-11L},
      {3.5L, 1.1267338673170228826L, 1.12673386731705664642781249185L,
       4e-14L},
      {10.5L, 1.00070084264173615512L, 1.0007008426417361552195037406L,
       2e-19L},
      {64.5L, 1.00000000000000000011L, 1.0000000000000000000383323354L,
       2e-19L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    const long double ld = ldZeta(c.x);
    EXPECT_TRUE(RelClose(ld, c.ldEmulated, kldSameArithmetic));
    EXPECT_TRUE(RelClose(ld, c.ldTrue, c.ldTrueTol));
  }
}

TEST(ZetaDeathTest, PoleAndNegativeArgumentsAreFatal) {
  EXPECT_EXIT(ldZeta(1), ::testing::ExitedWithCode(1),
              "^\n ERROR: ldZeta called with illegal argument x=1 "
              "\\(singularity\\)\n$");
  EXPECT_EXIT(ldZeta(-1), ::testing::ExitedWithCode(1),
              "^\n ERROR: x=-1\\.000000000000000e\\+00 passed to ldZeta; "
              "domain is x >= 0\n$");
  EXPECT_EXIT(ldZeta(-0.5L), ::testing::ExitedWithCode(1),
              "^\n ERROR: x=-5\\.000000000000000e-01 passed to ldZeta; "
              "domain is x >= 0\n$");
  EXPECT_EXIT(ldZeta(-3), ::testing::ExitedWithCode(1),
              "^\n ERROR: x=-3\\.000000000000000e\\+00 passed to ldZeta; "
              "domain is x >= 0\n$");
}

}  // namespace
