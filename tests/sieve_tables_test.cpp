// Tests of the trial-division prime tables and the 64-bit integer helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "primality.h"
#include "sieve.h"
#include "tests/test_mpz.h"

namespace {

// Oracle: a plain sieve of Eratosthenes over all integers up to ulLimit.
std::vector<uint32_t> ReferencePrimes(uint32_t ulLimit) {
  // One flag per integer from 0 to ulLimit, so n indexes its own flag directly.
  std::vector<bool> composite(ulLimit + 1, false);
  std::vector<uint32_t> primes;
  // n is 64 bits wide, so n * n below cannot overflow for a 32-bit limit, and the loop also ends
  // when ulLimit is UINT32_MAX.
  for (uint64_t n = 2; n <= ulLimit; ++n) {
    if (composite[n]) continue;
    primes.push_back(static_cast<uint32_t>(n));
    // Smaller multiples already have a smaller prime factor: for n = 7 striking starts at 49,
    // since 35 went with 5 and 42 with 2.
    for (uint64_t m = n * n; m <= ulLimit; m += n) composite[m] = true;
  }
  return primes;
}

// floor(sqrt(n)) by a long-double estimate corrected in 128-bit arithmetic.
uint64_t ReferenceSqrt(uint64_t n) {
  // The estimate may round up to 2^32 for n near 2^64. The squares need 128 bits because (r + 1)^2
  // is then 2^64 or more, which would wrap in 64 bits.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (static_cast<unsigned __int128>(r) * r > n) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

// One in-out call of vGenPrimesDiv. The table must satisfy both requests, so the larger one
// decides, and ulWantMax is the last prime stored, not the limit asked for: {3, 100} gives 25
// primes ending at 97.
struct DivCase {
  uint32_t ulN, ulMax;              // requested
  uint32_t ulWantN, ulWantMax;      // written back
};

TEST(GenPrimesDiv, SmallRequestsAndClamps) {
  const DivCase cases[] = {
      {0, 0, 4, 7},        // the smallest table: 2, 3, 5, 7
      {0, 6, 4, 7},        // ulMax <= 6 behaves as 5
      {4, 7, 4, 7},
      {0, 8, 4, 7},
      {0, 11, 5, 11},
      {5, 0, 5, 11},
      {10, 10, 10, 29},    // the count wins
      {3, 100, 25, 97},    // the range wins
      {0, 100000, 9592, 99991},
      {10000, 0, 10000, 104729},
  };
  for (const DivCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ulN=" << c.ulN << " ulMax=" << c.ulMax);
    // Slot 0 and the terminator add two entries to the primes. The nonzero fill means the zeros
    // expected at both ends must have been written by the call.
    std::vector<uint32_t> table(c.ulWantN + 2, 0xDEADBEEF);
    uint32_t ulN = c.ulN, ulMax = c.ulMax;
    vGenPrimesDiv(table.data(), &ulN, &ulMax);
    EXPECT_EQ(ulN, c.ulWantN);
    EXPECT_EQ(ulMax, c.ulWantMax);
    const std::vector<uint32_t> want = ReferencePrimes(c.ulWantMax);
    // Checks the case row itself, and keeps want[k - 1] below within bounds.
    ASSERT_EQ(want.size(), c.ulWantN);
    EXPECT_EQ(table[0], 0u);
    for (uint32_t k = 1; k <= c.ulWantN; ++k) ASSERT_EQ(table[k], want[k - 1]) << "k=" << k;
    EXPECT_EQ(table[c.ulWantN + 1], 0u);  // terminator
  }
}

TEST(GenPrimesDiv, SmallestTableExactly) {
  uint32_t table[6];
  std::memset(table, 0xFF, sizeof table);
  uint32_t ulN = 0, ulMax = 0;
  vGenPrimesDiv(table, &ulN, &ulMax);
  const uint32_t want[6] = {0, 2, 3, 5, 7, 0};
  EXPECT_EQ(0, std::memcmp(table, want, sizeof want));
}

TEST(GenPrimes16, FillsSharedTableAsItsLazyBuildDoes) {
  // Called for its side effect of filling ulPrime16; the copy must be taken before the memset
  // below wipes the table. 6545 entries are the leading 0, 6543 primes and the terminator.
  iIsPrime32(7);  // the lazy build
  std::vector<uint32_t> lazy(ulPrime16, ulPrime16 + 6545);

  std::memset(ulPrime16, 0, sizeof ulPrime16);
  vGenPrimes16();
  EXPECT_EQ(ulPrime16[6543], 65537u);
  EXPECT_EQ(ulPrime16[6544], 0u);
  EXPECT_EQ(std::vector<uint32_t>(ulPrime16, ulPrime16 + 6545), lazy);

  const std::vector<uint32_t> want = ReferencePrimes(65537);
  ASSERT_EQ(want.size(), 6543u);
  EXPECT_EQ(ulPrime16[0], 0u);
  for (uint32_t k = 1; k <= 6543; ++k) ASSERT_EQ(ulPrime16[k], want[k - 1]) << "k=" << k;

  vGenPrimes16();  // a second fill writes the same values
  EXPECT_EQ(std::vector<uint32_t>(ulPrime16, ulPrime16 + 6545), lazy);
}

// A zero operand gives 0 here, whereas std::gcd would return the other operand, so gcd(0, 7) is 0
// and not 7.
TEST(GCD, Cases) {
  const uint64_t k2p32 = 1ull << 32;
  const struct { uint64_t a, b, gcd; } cases[] = {
      {0, 7, 0}, {7, 0, 0}, {0, 0, 0},
      {12, 18, 6}, {18, 12, 6}, {1, 1000000007, 1}, {17, 17, 17},
      {k2p32, k2p32, k2p32},
      {1ull << 63, 3ull << 62, 1ull << 62},
      {UINT64_MAX, UINT64_MAX, UINT64_MAX},
      {UINT64_MAX, k2p32 + 1, k2p32 + 1},  // 2^64 - 1 = (2^32 - 1)(2^32 + 1)
      // Consecutive Fibonacci numbers F(92), F(93): Euclid's longest run.
      {7540113804746346429ull, 12200160415121876738ull, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ullGCD(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}

TEST(GCD, AgreesWithStdGcd) {
  const uint64_t ullSeed = ulTestSeed(20090608);
  std::mt19937_64 rng(ullSeed);
  for (int i = 0; i < 100000; ++i) {
    // Shared factors are the interesting case: multiply both by a common one.
    const uint64_t ullCommon = (rng() >> (rng() % 64)) | 1;
    const uint64_t a = (rng() >> (rng() % 64)) * (i % 2 ? ullCommon : 1) + 1;
    const uint64_t b = (rng() >> (rng() % 64)) * (i % 2 ? ullCommon : 1) + 1;
    ASSERT_EQ(ullGCD(a, b), std::gcd(a, b)) << a << ", " << b << " seed " << ullSeed;
  }
}

TEST(Sqrt, Boundaries) {
  // From kTop up to UINT64_MAX the root stays 2^32 - 1, because the next square, 2^64, does not
  // fit in 64 bits.
  const uint64_t kTop = 0xFFFFFFFE00000001ull;  // (2^32 - 1)^2
  const struct { uint64_t n; uint32_t root; } cases[] = {
      {0, 0}, {1, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {99, 9}, {100, 10}, {101, 10},
      {4294967295ull, 65535}, {4294967296ull, 65536}, {4294967297ull, 65536},
      {kTop - 1, 4294967294u}, {kTop, 4294967295u}, {kTop + 1, 4294967295u},
      {0xFFFFFFFF00000000ull, 4294967295u}, {UINT64_MAX, 4294967295u},
      {(1ull << 62) - 1, (1u << 31) - 1}, {1ull << 62, 1u << 31},
  };
  for (const auto& c : cases) EXPECT_EQ(ulSqrt(c.n), c.root) << c.n;
}

TEST(Sqrt, SquaresAndNeighbours) {
  // Every k below 2^17 and the last 2^17 below 2^32, with k^2 - 1, k^2 and
  // k^2 + 1: the places where a Newton step can settle one off.
  std::vector<uint64_t> ks;
  // Starts at 1 because sq - 1 would wrap for k = 0. At the other end k = 2^32 - 1 still squares
  // without overflow.
  for (uint64_t k = 1; k < (1u << 17); ++k) ks.push_back(k);
  for (uint64_t k = (1ull << 32) - (1u << 17); k < (1ull << 32); ++k) ks.push_back(k);
  for (uint64_t k : ks) {
    const uint64_t sq = k * k;
    ASSERT_EQ(ulSqrt(sq - 1), k - 1) << "k=" << k;
    ASSERT_EQ(ulSqrt(sq), k) << "k=" << k;
    ASSERT_EQ(ulSqrt(sq + 1), k) << "k=" << k;
  }
  // Covers the values between the squares too, for every root up to 1023.
  for (uint64_t n = 0; n < (1u << 20); ++n) ASSERT_EQ(ulSqrt(n), ReferenceSqrt(n)) << n;
}

TEST(Sqrt, RandomAgainstReference) {
  const uint64_t ullSeed = ulTestSeed(4294967291);
  std::mt19937_64 rng(ullSeed);
  for (int i = 0; i < 1000000; ++i) {
    // Half of all unshifted 64-bit draws are 2^63 or more; the random shift of 0 to 63 bits
    // spreads n over small and large magnitudes.
    const uint64_t n = rng() >> (rng() % 64);
    ASSERT_EQ(ulSqrt(n), ReferenceSqrt(n)) << n << " seed " << ullSeed;
  }
}

}  // namespace
