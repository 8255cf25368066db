// tests/primality_small_primes_test.cpp - the small-prime table, ulPrmDiv's
// bounds and wheel stage, and iIsPrime32, against a plain sieve.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "primality.h"
#include "primality/small_primes_api.h"
#include "tests/test_mpz.h"

namespace {

using quorvel::kPrime16Count;

std::vector<bool> vbSieve(uint32_t ulMax) {
  std::vector<bool> vb(ulMax + 1, true);
  vb[0] = false;
  if (ulMax >= 1) vb[1] = false;
  for (uint64_t p = 2; p * p <= ulMax; ++p)
    if (vb[p])
      for (uint64_t m = p * p; m <= ulMax; m += p) vb[m] = false;
  return vb;
}

TEST(Prime16, LazyBuildMatchesSieveAndRebuildIsIdentical) {
  // The table is unbuilt at process start; even inputs and N <= 2 do not
  // build it.
  EXPECT_EQ(ulPrime16[kPrime16Count], 0u);
  Z two(2), four(4);
  EXPECT_EQ(ulPrmDiv(two.z, 1000), 1u);
  EXPECT_EQ(ulPrmDiv(four.z, 1000), 2u);
  EXPECT_EQ(iIsPrime32(2), 1);
  EXPECT_EQ(ulPrime16[kPrime16Count], 0u);

  EXPECT_EQ(iIsPrime32(7), 1);
  const std::vector<bool> vb = vbSieve(65537);
  std::vector<uint32_t> vPrimes{0};
  for (uint32_t n = 2; n <= 65537; ++n)
    if (vb[n]) vPrimes.push_back(n);
  vPrimes.push_back(0);
  ASSERT_EQ(vPrimes.size(), 6545u);
  const std::vector<uint32_t> vTable(ulPrime16, ulPrime16 + 6545);
  EXPECT_EQ(vTable, vPrimes);

  quorvel::vRefillPrime16();
  EXPECT_EQ(std::vector<uint32_t>(ulPrime16, ulPrime16 + 6545), vTable);
}

struct DivCase {
  const char* szN;
  uint32_t ulBound;
  uint32_t ulExpected;
};

TEST(PrmDiv, BoundsSquareRootAndWheel) {
  const DivCase aCases[] = {
      {"0", 1000, 0}, {"1", 1000, 0}, {"-1", 1000, 0}, {"-7", 1000, 0},
      {"-1000000000000000000000", 1000, 0},
      {"2", 1000, 1}, {"4", 1000, 2}, {"9", 1000, 3}, {"25", 1000, 5},
      {"1000000000000000000000", 1000, 2},
      // A bound of 2 decides nothing; 0 and 1 mean 1000.
      {"3", 2, 0}, {"3", 3, 1}, {"3", 0, 1}, {"3", 1, 1},
      // The prime 1003001: floor of its root 1001, next prime 1009 > 1000.
      {"1003001", 0, 0}, {"1003001", 1000, 0}, {"1003001", 1009, 1},
      // The bound test comes before the square-root test.
      {"1009", 31, 0}, {"1009", 37, 1}, {"1009", 1000, 1},
      {"994009", 1000, 997},  // 997^2
      {"65537", 1000, 1},     // floor(sqrt(65537)) = 256 < 257
      // 65521 is the last table prime below 65537; 65537 starts the wheel.
      {"4293001441", 65520, 0}, {"4293001441", 65521, 65521},  // 65521^2
      {"4295098369", 1000, 0}, {"4295098369", 65536, 0},       // 65537^2
      {"4295098369", 65537, 65537}, {"4295098369", 70000, 65537},
      // Primes 65537 < p <= q: p is found once the bound reaches it.  65539
      // is the wheel's second candidate, 65543 and 65551 later pairs.
      {"4295360521", 65538, 0}, {"4295360521", 65539, 65539},  // 65539^2
      {"4296802451", 65542, 0}, {"4296802451", 65543, 65543},  // 65543*65557
      {"4296933601", 65550, 0}, {"4296933601", 70000, 65551},  // 65551^2
      // 1000003 * 1000033: the wheel reaches a prime far past the table.
      {"1000036000099", 1000002, 0}, {"1000036000099", 1000003, 1000003},
      // The prime 10000000019 (floor of its root 100000).
      {"10000000019", 99999, 0}, {"10000000019", 100003, 1},
      // The largest bound: 65537 * 65539.
      {"4295229443", 4294967295u, 65537},
  };
  for (const DivCase& c : aCases) {
    Z n(c.szN);
    EXPECT_EQ(ulPrmDiv(n.z, c.ulBound), c.ulExpected)
        << "N=" << c.szN << " bound=" << c.ulBound;
  }
}

TEST(PrmDiv, ExhaustiveAgainstSieve) {
  const uint32_t ulMax = 300000;
  const std::vector<bool> vb = vbSieve(ulMax);
  const uint32_t aBounds[] = {0, 2, 3, 50, 1000, 70000};
  mpz_t n;
  mpz_init(n);
  for (uint32_t ulN = 0; ulN <= ulMax; ++ulN) {
    uint32_t ulSpf = 0;  // smallest prime factor
    for (uint32_t p = 2; ulN >= 2 && !ulSpf; ++p)
      if (ulN % p == 0 || p * p > ulN) ulSpf = ulN % p == 0 ? p : ulN;
    mpz_set_ui(n, ulN);
    for (uint32_t ulBound : aBounds) {
      const uint32_t ulB = ulBound >= 2 ? ulBound : 1000;
      uint32_t ulExpected;
      if (ulN < 2) ulExpected = 0;
      else if (ulN == 2) ulExpected = 1;
      else if (ulN % 2 == 0) ulExpected = 2;
      else if (vb[ulN]) {
        // Proven prime only if the first odd prime above the root is within
        // the bound.
        uint32_t q = 3;
        while (q * q <= ulN || !vb[q]) ++q;
        ulExpected = q <= ulB ? 1 : 0;
      } else ulExpected = ulSpf <= ulB ? ulSpf : 0;
      ASSERT_EQ(ulPrmDiv(n, ulBound), ulExpected) << "N=" << ulN << " bound=" << ulBound;
    }
  }
  mpz_clear(n);
}

TEST(IsPrime32, EdgesAndExhaustive) {
  EXPECT_EQ(iIsPrime32(0), 0);
  EXPECT_EQ(iIsPrime32(1), 0);
  EXPECT_EQ(iIsPrime32(2), 1);
  EXPECT_EQ(iIsPrime32(3), 1);
  EXPECT_EQ(iIsPrime32(4), 0);
  EXPECT_EQ(iIsPrime32(4294967291u), 1);  // the largest 32-bit prime
  EXPECT_EQ(iIsPrime32(4294967295u), 0);
  EXPECT_EQ(iIsPrime32(4293001441u), 0);  // 65521^2
  EXPECT_EQ(iIsPrime32(4294836225u), 0);  // 65535^2, the largest root
  EXPECT_EQ(iIsPrime32(4294967279u), 1);
  const std::vector<bool> vb = vbSieve(1 << 20);
  for (uint32_t n = 0; n < vb.size(); ++n)
    ASSERT_EQ(iIsPrime32(n), vb[n] ? 1 : 0) << "N=" << n;
}

}  // namespace
