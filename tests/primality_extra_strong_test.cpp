// tests/primality_extra_strong_test.cpp - iExtraStrongLucas: the exits, the
// choice of P and of the index N - (D/N), and bases past 46340, where
// P*P - 4 no longer fits 32 bits.
//
// Expected values worked by hand where the comment says so, else from the
// reference in tests/data/gen_primality.py (xsl_reference), which uses exact
// integers and the powers of x in Z_N[x]/(x^2 - Px + 1).
#include <gtest/gtest.h>

#include <cstdint>

#include "primality.h"
#include "tests/test_mpz.h"

namespace {

struct XslCase {
  const char* szN;
  int32_t lBase;
  int iExpected;
};

TEST(ExtraStrongLucas, ExitsParametersAndSmallCases) {
  const XslCase aCases[] = {
      {"0", 3, 0}, {"1", 3, 0}, {"-1", 3, 0}, {"-5777", 3, 0},
      {"2", 3, 1}, {"2", 46341, 1}, {"4", 3, 0}, {"5778", 3, 0},
      // 3: D = 5, (5/3) = -1, M = 4 = 1*2^2; V_1 = 3 = 0 (mod 3).
      {"3", 3, 1},
      // 5: gcd(5, 5) = N, so P = 4, D = 12, (12/5) = -1, M = 6; U_3 = 0 and
      // V_3 = 52 = 2 (mod 5).
      {"5", 3, 1},
      // 11: (5/11) = +1, M = 10 = 5*2; U_5 = 55 = 0, V_5 = 123 = 2.
      {"11", 3, 1},
      // gcd(N, 5) = 5 < N.
      {"15", 3, 0}, {"25", 3, 0},
      // Squares: no search for (D/N) = -1, so no square test is needed.
      {"9", 3, 0}, {"49", 3, 0}, {"121", 3, 0},
      // Bases of 2 or less are 3.
      {"4181", 2, 1}, {"4181", 0, 1}, {"4181", -4181, 1}, {"5777", -1, 1},
      // The composites below 60000 that pass with base 3: through N - 1
      // (4181, 13201, 15251, 51841) and through N + 1 (5777, 10877).
      {"4181", 3, 1}, {"13201", 3, 1}, {"15251", 3, 1}, {"51841", 3, 1},
      {"5777", 3, 1}, {"10877", 3, 1},
      // Other bases mostly reject them.
      {"4181", 5, 0}, {"5777", 4, 0}, {"51841", 5, 0}, {"51841", 7, 1},
      // 2^127 - 1: M = N + 1 = 2^127 when (D/N) = -1.
      {"170141183460469231731687303715884105727", 3, 1},
      {"170141183460469231731687303715884105727", 10733, 1},
  };
  for (const XslCase& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(iExtraStrongLucas(n.z, c.lBase), c.iExpected)
        << "N=" << c.szN << " base=" << c.lBase;
  }
}

// Bases above 46340 take P and D = P*P - 4 in 64 bits (P*P - 4 overflows a
// signed 32-bit value there).  Primes pass with every base; composites are
// judged as the reference with exact integers judges them.
TEST(ExtraStrongLucas, BasesPast46340UseExactD) {
  const XslCase aCases[] = {
      {"1000003", 46341, 1}, {"1000003", 1000003, 1}, {"999999999989", 2147483647, 1},
      {"18446744073709551557", 46341, 1}, {"18446744073709551557", 2147483647, 1},
      {"4181", 46340, 0}, {"4181", 46341, 0}, {"4181", 65537, 1},
      {"51841", 1000003, 0}, {"51841", 2147483647, 1},
      {"3215031751", 46341, 0}, {"2047", 2147483647, 0},
      // P = 46341 = 0 (mod 9): V_1 = P = 0, so 9 passes, as any N dividing P.
      {"9", 46341, 1},
      // 3 and 5 divide D for P = 2^31 - 1 and for P = 2^31: P is raised past
      // the 32-bit range to 2^31 + 1, whose D is prime to N.
      {"3", 2147483647, 1}, {"5", 2147483647, 1},
  };
  for (const XslCase& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(iExtraStrongLucas(n.z, c.lBase), c.iExpected)
        << "N=" << c.szN << " base=" << c.lBase;
  }
}

}  // namespace
