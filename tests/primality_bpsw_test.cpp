// tests/primality_bpsw_test.cpp - iBPSW: the exits, trial division to 1000,
// which proves every prime below 997^2 without the other stages, and the
// stages after it.
#include <gtest/gtest.h>

#include "primality.h"
#include "tests/test_mpz.h"

namespace {

TEST(BPSW, SmallCasesBothForms) {
  const struct {
    const char* szN;
    int iExpected;
  } aCases[] = {
      {"-7", 0}, {"0", 0}, {"1", 0}, {"4", 0}, {"9", 0}, {"2047", 0},
      {"5459", 0}, {"5777", 0}, {"2", 1}, {"3", 1}, {"1009", 1},
      {"994009", 0},  // 997^2: the trial division finds 997
      {"18446744073709551557", 1}, {"3825123056546413051", 0},
      {"170141183460469231731687303715884105727", 1},
  };
  for (const auto& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(iBPSW(n.z, 0), c.iExpected) << "N=" << c.szN;
    EXPECT_EQ(iBPSW(n.z, 1), c.iExpected) << "N=" << c.szN;
    EXPECT_EQ(iBPSW(n.z, -1), c.iExpected) << "N=" << c.szN;  // any nonzero
  }
}

// 1093^2 has no factor up to 1000 and, 1093 being a Wieferich prime, is a
// strong base-2 pseudoprime; the Lucas stage rejects the square before any
// parameter search.
TEST(BPSW, SquareOfWieferichPrime) {
  Z n("1194649");
  EXPECT_EQ(ulPrmDiv(n.z, 1000), 0u);
  EXPECT_EQ(iMillerRabin(n.z, 2), 1);
  ulDmax = 0;
  EXPECT_EQ(iBPSW(n.z, 0), 0);
  EXPECT_EQ(iBPSW(n.z, 1), 0);
  EXPECT_EQ(ulDmax, 0u);
}

// The Lucas stage shows in ulDmax for a prime whose search passes D = 5,
// i.e. (5/p) = +1.  Below 997^2 = 994009 trial division proves such a prime
// first; 994039 is the least prime from there on with (5/p) = +1.
TEST(BPSW, TrialDivisionProvesPrimesBelow997Squared) {
  Z n11(11), n993961(993961), n994039(994039);
  for (int iStrong : {0, 1}) {
    ulDmax = 0;
    EXPECT_EQ(iBPSW(n11.z, iStrong), 1);
    EXPECT_EQ(iBPSW(n993961.z, iStrong), 1);
    EXPECT_EQ(ulDmax, 0u);
    EXPECT_EQ(iBPSW(n994039.z, iStrong), 1);
    EXPECT_GE(ulDmax, 7u);
  }
}

}  // namespace
