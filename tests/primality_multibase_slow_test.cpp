// tests/primality_multibase_slow_test.cpp - iIsPrime64 over every integer
// below 10^7 against a sieve of Eratosthenes (some seconds; label slow).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "primality.h"

namespace {

// Bound 0 trial-divides to 1000, so from 10^6 on the survivors go on to the
// strong Baillie-PSW test; bound 2 sends every n >= 9 to that test, the 162
// strong pseudoprimes to base 2 below 10^7 among them (count: /usr/bin/python3,
// gmpy2, is_strong_prp(n, 2) and not is_prime(n) for odd n < 10^7).
TEST(IIsPrime64Slow, AgreesWithASieveBelow10To7) {
  const uint32_t kLimit = 10000000;
  std::vector<char> bComposite(kLimit, 0);
  bComposite[0] = bComposite[1] = 1;
  for (uint32_t i = 2; i * i < kLimit; ++i)
    if (!bComposite[i])
      for (uint32_t j = i * i; j < kLimit; j += i) bComposite[j] = 1;
  uint32_t cPrimes = 0;
  for (uint32_t n = 0; n < kLimit; ++n) {
    const int iExpected = !bComposite[n];
    ASSERT_EQ(iIsPrime64(n, 0), iExpected) << n;
    ASSERT_EQ(iIsPrime64(n, 2), iExpected) << n;
    cPrimes += iExpected;
  }
  EXPECT_EQ(cPrimes, 664579u);  // pi(10^7)
}

}  // namespace
