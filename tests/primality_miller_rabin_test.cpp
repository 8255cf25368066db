// tests/primality_miller_rabin_test.cpp - iMillerRabin: the exits, the base
// rules and the strong test itself on small cases worked by hand.
#include <gtest/gtest.h>

#include "primality.h"
#include "tests/test_mpz.h"

namespace {

struct MrCase {
  const char* szN;
  uint32_t ulBase;
  int iExpected;
};

TEST(MillerRabin, ExitsBasesAndSmallCases) {
  const MrCase aCases[] = {
      {"0", 2, 0}, {"1", 2, 0}, {"-1", 2, 0}, {"-3", 2, 0}, {"-2047", 2, 0},
      {"2", 0, 1}, {"2", 2, 1}, {"2", 4294967295u, 1},
      {"4", 3, 0}, {"1000000000000000000000000", 3, 0},
      // Bases 0 and 1 are base 2.
      {"15", 0, 0}, {"15", 1, 0}, {"2047", 0, 1}, {"2047", 1, 1},
      // 3: 2^1 = 2 = N - 1.
      {"3", 2, 1},
      // gcd(3, 3) = N: the base becomes 4.
      {"3", 3, 1}, {"7", 14, 1}, {"7", 49, 1},
      // A proper common factor of N and the base.
      {"9", 3, 0}, {"21", 7, 0}, {"2047", 23, 0}, {"2047", 89, 0},
      // 25 = 1 + 3*2^3: 7^3 = 18, 18^2 = 24 = -1 (mod 25).
      {"25", 7, 1},
      // 2047 = 23*89 passes base 2; 341 and 561 are only Fermat liars.
      {"2047", 2, 1}, {"341", 2, 0}, {"561", 2, 0},
      // 1373653 is the least strong pseudoprime to bases 2 and 3.
      {"1373653", 2, 1}, {"1373653", 3, 1}, {"1373653", 5, 0},
      // The largest 32-bit and 64-bit primes, to large bases.
      {"4294967291", 4294967295u, 1}, {"18446744073709551557", 4294967291u, 1},
  };
  for (const MrCase& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(iMillerRabin(n.z, c.ulBase), c.iExpected)
        << "N=" << c.szN << " base=" << c.ulBase;
  }
}

// A base of 2^32 - 1 that N divides would be raised past the 32-bit range:
// wrapping to 0 and then 1 would test to base 1, which every N passes.  It
// continues at 2 instead.  4294967295 = 3*5*17*257*65537.
TEST(MillerRabin, BaseRaisedPastTheTopContinuesAtTwo) {
  const MrCase aCases[] = {
      {"15", 4294967295u, 0},         {"255", 4294967295u, 0},
      {"4294967295", 4294967295u, 0}, {"3", 4294967295u, 1},
      {"65537", 4294967295u, 1},      {"257", 4294967295u, 1},
  };
  for (const MrCase& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(iMillerRabin(n.z, c.ulBase), c.iExpected) << "N=" << c.szN;
  }
}

}  // namespace
