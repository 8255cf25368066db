// The table of all primes below 2^32 by the segmented sieve, in one segment
// as this machine's memory allows and in four segments of 536870911 odd
// numbers, the last of which is the prime 4294967291 alone.  About 800 MB of
// table and up to 2 GB of sieve: labelled slow.
#include <gtest/gtest.h>

#include <memory>

#include "sieve.h"
#include "util/platform_seam.h"

namespace {

constexpr uint32_t kCount = 203280221;  // pi(2^32)

// Checksums of the primes below 2^32, from primesieve 11.0 (Debian's
// libprimesieve): with primesieve::iterator p_1 = 2, p_2 = 3, ... over all
// p < 2^32, sum of p_k and sum of k * p_k mod 2^64.  The first is also the
// published sum of the primes below 2^32; the second fixes their order.
constexpr uint64_t kSum = 425649736193687430ull;
constexpr uint64_t kWeightedSum = 16385502341516728220ull;

void vCheckAllPrimes(uint32_t ulN, uint32_t ulMax) {
  std::unique_ptr<uint32_t[]> table(new uint32_t[kCount + 2]);
  vGenPrimesSieve(table.get(), &ulN, &ulMax);
  ASSERT_EQ(ulN, kCount);
  EXPECT_EQ(ulMax, 4294967291u);
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 2u);
  EXPECT_EQ(table[6543], 65537u);
  EXPECT_EQ(table[kCount], 4294967291u);
  uint64_t ullSum = 0;
  uint64_t ullWeighted = 0;
  for (uint64_t k = 0; k <= kCount; ++k) {
    ullSum += table[k];
    ullWeighted += k * table[k];
  }
  EXPECT_EQ(ullSum, kSum);
  EXPECT_EQ(ullWeighted, kWeightedSum);
}

uint64_t ullGigabyte() { return 1073741823; }

TEST(AllPrimes32, ByRange) { vCheckAllPrimes(0, 4294967295u); }

TEST(AllPrimes32, ByCountInFourSegments) {
  // Half of this report is a size of 536870911, and 3 + 4 * 2 * 536870911 =
  // 4294967291 starts the fifth segment.
  quorvel::Platform fake = quorvel::systemPlatform();
  fake.ullAvailableMemory = ullGigabyte;
  quorvel::vSetPlatform(&fake);
  vCheckAllPrimes(4294967295u, 0);
  quorvel::vSetPlatform(nullptr);
}

}  // namespace
