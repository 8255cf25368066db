// Tests of vSieve, the sieve over one segment of odd numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "sieve.h"
#include "sieve/sieve_seam.h"

namespace {

// The prime table up to 65537 and one prime beyond, enough for any segment
// below 2^32.
std::vector<uint32_t> vecUlFullTable() {
  std::vector<uint32_t> table(6600);
  uint32_t ulN = 0, ulMax = 65539;
  vGenPrimesDiv(table.data(), &ulN, &ulMax);
  table.resize(ulN + 2);
  return table;
}

// Oracle: striking the whole segment prime by prime, each prime from its
// first odd multiple not below ulLB, except the prime itself.
std::vector<unsigned char> vecUchReferenceSieve(uint32_t ulLB, uint32_t ulUB,
                                          const std::vector<uint32_t>& table) {
  std::vector<unsigned char> s((ulUB - ulLB) / 2 + 1, 1);
  const uint64_t ullRoot = static_cast<uint64_t>(std::sqrt(ulUB + 0.5L));
  for (size_t k = 2; table[k] <= ullRoot; ++k) {
    const uint64_t p = table[k];
    uint64_t m = (ulLB + p - 1) / p * p;  // first multiple >= ulLB
    if (m % 2 == 0) m += p;
    if (m == p) m += 2 * p;
    for (; m <= ulUB; m += 2 * p) s[(m - ulLB) / 2] = 0;
  }
  return s;
}

TEST(Sieve, SingleEntry) {
  const uint32_t table[] = {0, 2, 3, 5, 0};
  unsigned char s[1] = {7};
  uint32_t ulLB = 3, ulUB = 3;
  vSieve(s, &ulLB, &ulUB, table);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(ulLB, 3u);
  EXPECT_EQ(ulUB, 3u);
}

TEST(Sieve, EmptyRangesLeaveArrayUntouched) {
  const uint32_t table[] = {0, 2, 3, 5, 0};
  const struct { uint32_t lb, ub, lbOut, ubOut; } cases[] = {
      {1, 2, 3, 2},    // lower bound raised to 3, then the range is empty
      {0, 0, 3, 0},
      {10, 9, 10, 9},  // ulUB < ulLB: nothing adjusted
      {10, 10, 11, 9}, // both even bounds move inward past each other
  };
  for (const auto& c : cases) {
    unsigned char s[4] = {7, 7, 7, 7};
    uint32_t ulLB = c.lb, ulUB = c.ub;
    vSieve(s, &ulLB, &ulUB, table);
    EXPECT_EQ(ulLB, c.lbOut) << c.lb << ".." << c.ub;
    EXPECT_EQ(ulUB, c.ubOut) << c.lb << ".." << c.ub;
    for (unsigned char uch : s) EXPECT_EQ(uch, 7);
  }
}

TEST(Sieve, EvenBoundsMoveInward) {
  const uint32_t table[] = {0, 2, 3, 5, 7, 11, 0};
  unsigned char s[6];
  uint32_t ulLB = 90, ulUB = 100;
  vSieve(s, &ulLB, &ulUB, table);
  EXPECT_EQ(ulLB, 91u);
  EXPECT_EQ(ulUB, 99u);
  const unsigned char want[5] = {0, 0, 0, 1, 0};  // 91 93 95 97 99
  EXPECT_EQ(std::vector<unsigned char>(s, s + 5), std::vector<unsigned char>(want, want + 5));
}

TEST(Sieve, NinetyOneToNinetyNine) {
  const uint32_t table[] = {0, 2, 3, 5, 7, 11};
  unsigned char s[5];
  uint32_t ulLB = 91, ulUB = 99;
  vSieve(s, &ulLB, &ulUB, table);
  const unsigned char want[5] = {0, 0, 0, 1, 0};
  EXPECT_EQ(std::vector<unsigned char>(s, s + 5), std::vector<unsigned char>(want, want + 5));
}

TEST(Sieve, SegmentFromThreeKeepsSievingPrimes) {
  const uint32_t table[] = {0, 2, 3, 5, 7, 11};
  unsigned char s[24];
  uint32_t ulLB = 3, ulUB = 49;
  vSieve(s, &ulLB, &ulUB, table);
  for (uint32_t k = 3; k <= 49; k += 2) {
    const bool bPrime = k == 3 || k == 5 || k == 7 || k == 11 || k == 13 || k == 17 ||
                        k == 19 || k == 23 || k == 29 || k == 31 || k == 37 ||
                        k == 41 || k == 43 || k == 47;
    EXPECT_EQ(s[(k - 3) / 2], bPrime ? 1 : 0) << k;
  }
}

TEST(SieveDeathTest, TableEndingBeforeTheRootIsFatal) {
  const uint32_t table[] = {0, 2, 3, 5, 7, 0};
  unsigned char s[24];
  uint32_t ulLB = 3, ulUB = 49;
  EXPECT_EXIT(vSieve(s, &ulLB, &ulUB, table), testing::ExitedWithCode(1),
              "^\n ERROR: ulDiv=0 in vSieve for ul=5\n"
              "        \\*ulLB=3  \\*ulUB=49\n"
              "\n        ulPrime\\[4\\]=7\n$");
}

TEST(SieveDeathTest, TerminatorIsFatalEvenWhenThePrimesSufficed) {
  // 7 <= sqrt(63) < 11, but the walk must meet a prime above the root.
  const uint32_t table[] = {0, 2, 3, 5, 7, 0};
  unsigned char s[4];
  uint32_t ulLB = 57, ulUB = 64;
  EXPECT_EXIT(vSieve(s, &ulLB, &ulUB, table), testing::ExitedWithCode(1),
              "^\n ERROR: ulDiv=0 in vSieve for ul=5\n"
              "        \\*ulLB=57  \\*ulUB=63\n"
              "\n        ulPrime\\[4\\]=7\n$");
}

// Segments of every shape against the oracle: short and long, from below
// the sieving primes and far above them, across many cache blocks and
// periods of the pre-sieve pattern, and up to the top of 32 bits.
TEST(Sieve, AgreesWithWholeSegmentStriking) {
  const std::vector<uint32_t> table = vecUlFullTable();
  struct Seg { uint32_t lb, ub; };
  std::vector<Seg> segs = {
      {3, 289}, {3, 287}, {17, 1000}, {19, 400}, {3, 2000001}, {3, 5000001},
      {4000000001u, 4006000001u},
      {1000001, 1300001}, {4294967295u - 2000000, 4294967295u},
      {4294967291u, 4294967291u}, {4294967293u, 4294967295u},
      {65521u * 65521u - 500, 65521u * 65521u + 500},
  };
  // A failure names its seed; QUORVEL_TEST_SEED replays or varies it.
  const char* szSeed = std::getenv("QUORVEL_TEST_SEED");
  const uint64_t ullSeed = szSeed != nullptr ? std::strtoull(szSeed, nullptr, 0) : 65537;
  std::mt19937_64 rng(ullSeed);
  for (int i = 0; i < 40; ++i) {
    const uint32_t lb = static_cast<uint32_t>(rng() >> (32 + rng() % 32));
    const uint32_t len = static_cast<uint32_t>(rng() % 300000);
    segs.push_back({lb, lb > UINT32_MAX - len ? UINT32_MAX : lb + len});
  }
  std::vector<unsigned char> s;
  for (const Seg& seg : segs) {
    uint32_t ulLB = seg.lb, ulUB = seg.ub;
    s.assign((ulUB - ulLB) / 2 + 2, 7);
    vSieve(s.data(), &ulLB, &ulUB, table.data());
    if (ulUB < ulLB) continue;
    const std::vector<unsigned char> want = vecUchReferenceSieve(ulLB, ulUB, table);
    ASSERT_EQ(std::vector<unsigned char>(s.begin(), s.begin() + want.size()), want)
        << seg.lb << ".." << seg.ub << " seed " << ullSeed;
    EXPECT_EQ(s[want.size()], 7) << "wrote past the segment";
  }
}

// A table whose first primes are not the pre-sieved ones still strikes
// exactly its own entries: here 3 is missing, so multiples of 3 survive.
TEST(Sieve, StrikesWithTheTableGiven) {
  std::vector<uint32_t> table = vecUlFullTable();
  table.erase(table.begin() + 2);
  uint32_t ulLB = 3, ulUB = 100001;
  std::vector<unsigned char> s((ulUB - ulLB) / 2 + 1);
  vSieve(s.data(), &ulLB, &ulUB, table.data());
  EXPECT_EQ(s[(9 - 3) / 2], 1);
  EXPECT_EQ(s[(15 - 3) / 2], 0);
  EXPECT_EQ(s[(59049 - 3) / 2], 1);  // 3^10
  EXPECT_EQ(std::vector<unsigned char>(s), vecUchReferenceSieve(3, 100001, table));
}

// Segments longer than a window are sieved window by window, each prime
// carrying its next multiple over: whole windows, a window and one entry,
// several windows and a piece, at the bottom and at the top of 32 bits.
TEST(Sieve, WindowsGiveTheSameSieve) {
  const std::vector<uint32_t> table = vecUlFullTable();
  const uint32_t kW = quorvel::kSieveWindow;
  struct Seg { uint32_t lb, ub; };
  const Seg segs[] = {
      {3, 3 + 2 * (kW - 1)},
      {3, 3 + 2 * kW},
      {1000001, 1000001 + 2 * (2 * kW + 12345)},
      {4294967295u - 2 * (2 * kW + 777), 4294967295u},
  };
  std::vector<unsigned char> s;
  for (const Seg& seg : segs) {
    uint32_t ulLB = seg.lb, ulUB = seg.ub;
    s.assign((ulUB - ulLB) / 2 + 2, 7);
    vSieve(s.data(), &ulLB, &ulUB, table.data());
    const std::vector<unsigned char> want = vecUchReferenceSieve(ulLB, ulUB, table);
    ASSERT_EQ(std::vector<unsigned char>(s.begin(), s.begin() + want.size()), want)
        << seg.lb << ".." << seg.ub;
    EXPECT_EQ(s[want.size()], 7) << "wrote past the segment";
  }
}

// Tables with primes missing strike exactly their own entries over several
// windows too: without 3 (no pattern, no wheel: every odd multiple), and
// with the pattern primes but without a prime of each striking level (101,
// 1009 and 10007), near 2^32 where every level sieves.
TEST(Sieve, WindowsStrikeWithTheTableGiven) {
  const std::vector<uint32_t> full = vecUlFullTable();
  const uint32_t ulUB0 = 4294967295u, ulLB0 = ulUB0 - 2 * (2 * quorvel::kSieveWindow + 999);
  const std::vector<unsigned char> withAll = vecUchReferenceSieve(ulLB0, ulUB0, full);
  for (uint32_t ulMissing : {3u, 101u, 1009u, 10007u}) {
    std::vector<uint32_t> table = full;
    table.erase(std::find(table.begin(), table.end(), ulMissing));
    uint32_t ulLB = ulLB0, ulUB = ulUB0;
    std::vector<unsigned char> s((ulUB - ulLB) / 2 + 1);
    vSieve(s.data(), &ulLB, &ulUB, table.data());
    const std::vector<unsigned char> want = vecUchReferenceSieve(ulLB0, ulUB0, table);
    ASSERT_NE(want, withAll) << "the missing " << ulMissing << " changes nothing";
    ASSERT_EQ(s, want) << "without " << ulMissing;
  }
}

}  // namespace
