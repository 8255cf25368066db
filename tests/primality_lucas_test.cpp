// tests/primality_lucas_test.cpp - the Lucas-Selfridge and strong
// Lucas-Selfridge tests: the exits, Selfridge's parameter search with its
// gcd exit, the statistic ulDmax and the fatal overflow of the search.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "primality.h"
#include "primality/selfridge.h"
#include "tests/test_mpz.h"

using quorvel::iSelfridgeSearch;
using quorvel::kSelfridgeLimit;

namespace {

struct LucasCase {
  const char* szN;
  int iLS, iSLS;
};

TEST(Lucas, ExitsSquaresAndSmallCases) {
  const LucasCase aCases[] = {
      {"0", 0, 0}, {"1", 0, 0}, {"-1", 0, 0}, {"-5", 0, 0}, {"-5777", 0, 0},
      {"2", 1, 1}, {"4", 0, 0}, {"5776", 0, 0},
      // Squares: no D has (D/N) = -1.
      {"9", 0, 0}, {"25", 0, 0}, {"49", 0, 0}, {"1194649", 0, 0},
      // Small primes, each through another exit of the search: 3 (D = 5),
      // 5 (D = 5 has g = N, D = -7), 7 (N + 1 = 8, d = 1, s = 3), 11 (D = -11
      // has g = N, D = 13).
      {"3", 1, 1}, {"5", 1, 1}, {"7", 1, 1}, {"11", 1, 1}, {"13", 1, 1},
      // gcd exits: 15 at D = 5; 21 at D = -7 after (5/21) = +1.
      {"15", 0, 0}, {"21", 0, 0},
      // Lucas-Selfridge pseudoprimes that the strong test rejects, and
      // strong ones; 2047 is a strong base-2 pseudoprime.
      {"323", 1, 0}, {"377", 1, 0}, {"1159", 1, 0}, {"1829", 1, 0},
      {"5459", 1, 1}, {"5777", 1, 1}, {"10877", 1, 1}, {"2047", 0, 0},
      // Large primes; 2^127 - 1 has N + 1 = 2^127 (d = 1, s = 127).
      {"170141183460469231731687303715884105727", 1, 1},
      {"18446744073709551557", 1, 1},
      // F7 = 2^128 + 1, composite, a base-2 Fermat pseudoprime.
      {"340282366920938463463374607431768211457", 0, 0},
  };
  for (const LucasCase& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(iLucasSelfridge(n.z), c.iLS) << "LS N=" << c.szN;
    EXPECT_EQ(iStrongLucasSelfridge(n.z), c.iSLS) << "SLS N=" << c.szN;
  }
}

struct SearchCase {
  long lN;
  int iFound;
  int32_t lD, lQ;
  uint32_t ulDmax;  // after the search, from 0
};

TEST(Selfridge, CandidatesGcdExitAndDmax) {
  const SearchCase aCases[] = {
      {3, 1, 5, -1, 0},    // (5/3) = -1 at once: ulDmax untouched
      {5, 1, -7, 2, 7},    // D = 5: g = N, Jacobi 0, no exit
      {7, 1, 5, -1, 0},
      {11, 1, 13, -3, 13},  // 5, -7, 9 give +1; -11 has g = N
      {13, 1, 5, -1, 0},
      {19, 1, -7, 2, 7},
      {29, 1, -11, 3, 11},
      {31, 1, -7, 2, 7},
      {41, 1, -7, 2, 7},
      {15, 0, 0, 0, 0},    // g = 5
      {21, 0, 0, 0, 7},    // (5/21) = +1, then g = 7
      {35, 0, 0, 0, 0},    // g = 5 at the first candidate
      {77, 1, 5, -1, 0},   // (5/77) = -1 before 7 is reached
  };
  for (const SearchCase& c : aCases) {
    Z n(c.lN);
    ulDmax = 0;
    int32_t lD = 0, lQ = 0;
    EXPECT_EQ(iSelfridgeSearch(n.z, kSelfridgeLimit, &lD, &lQ), c.iFound) << "N=" << c.lN;
    if (c.iFound) {
      EXPECT_EQ(lD, c.lD) << "N=" << c.lN;
      EXPECT_EQ(lQ, c.lQ) << "N=" << c.lN;
    }
    EXPECT_EQ(ulDmax, c.ulDmax) << "N=" << c.lN;
  }
}

TEST(Selfridge, DmaxOnlyGrowsAndSquaresSkipTheSearch) {
  ulDmax = 0;
  Z n3(3), n5(5), n11(11), n9(9), n1194649(1194649);
  EXPECT_EQ(iLucasSelfridge(n3.z), 1);
  EXPECT_EQ(ulDmax, 0u);
  EXPECT_EQ(iStrongLucasSelfridge(n11.z), 1);
  EXPECT_EQ(ulDmax, 13u);
  EXPECT_EQ(iLucasSelfridge(n5.z), 1);  // moves on to 7 only
  EXPECT_EQ(ulDmax, 13u);
  EXPECT_EQ(iLucasSelfridge(n9.z), 0);
  EXPECT_EQ(iStrongLucasSelfridge(n1194649.z), 0);
  EXPECT_EQ(ulDmax, 13u);
  // Over the odd N below 10^5 the search moves on to |D| = 41 at most
  // (Selfridge's search with gmpy2.jacobi and gmpy2.gcd gives 41).
  ulDmax = 0;
  mpz_t z;
  mpz_init(z);
  for (long k = 3; k < 100000; k += 2) {
    mpz_set_si(z, k);
    iLucasSelfridge(z);
  }
  mpz_clear(z);
  EXPECT_EQ(ulDmax, 41u);
}

// Moving past the limit is fatal: the message names the test, N in decimal
// and the new |D|, and ulDmax has already been raised to it.  The public
// tests use the limit 2147483645 (the next |D|, 2^31 - 1, is the last one a
// signed 32-bit D can hold); a small limit reaches the same path.
void vPrintDmaxAtExit() { std::fprintf(stderr, "ulDmax=%u", ulDmax); }

void vSearchWithLimit(const char* szN, int32_t lLimit) {
  std::atexit(vPrintDmaxAtExit);
  Z n(szN);
  int32_t lD, lQ;
  iSelfridgeSearch(n.z, lLimit, &lD, &lQ);
}

TEST(SelfridgeDeathTest, OverflowIsFatal) {
  EXPECT_EXIT(vSearchWithLimit("5", 5), ::testing::ExitedWithCode(1),
              "^\n ERROR: D overflows signed long in Lucas-Selfridge test\\."
              "\n N=5\n \\|D\\|=7\n\nulDmax=7$");
  EXPECT_EXIT(vSearchWithLimit("11", 11), ::testing::ExitedWithCode(1),
              "^\n ERROR: D overflows signed long in Lucas-Selfridge test\\."
              "\n N=11\n \\|D\\|=13\n\nulDmax=13$");
  // 10^40 + 1 = 1 (mod 5): (5/N) = +1, so |D| = 7 is next.
  EXPECT_EXIT(vSearchWithLimit("10000000000000000000000000000000000000001", 5),
              ::testing::ExitedWithCode(1),
              "^\n ERROR: D overflows signed long in Lucas-Selfridge test\\."
              "\n N=10000000000000000000000000000000000000001\n \\|D\\|=7\n\n"
              "ulDmax=7$");
  // At the limit itself the search still goes on: 11 accepts D = 13.
  Z n11(11);
  int32_t lD, lQ;
  EXPECT_EQ(iSelfridgeSearch(n11.z, 13, &lD, &lQ), 1);
  EXPECT_EQ(lD, 13);
}

}  // namespace
