// tests/primality_tallies_slow_test.cpp - every odd N below 10^8 through the
// survey's battery (four threads, some 20 s in Release): the primes and the
// composites each test lets through.  Published counts below 10^8: 5761455
// primes, 2057 base-2 Fermat pseudoprimes (OEIS A001567) and 488 strong ones
// (A001262); all of them, and the Lucas counts, also from python3-gmpy2 and
// the extra strong reference of tests/data/driver_survey_counts.py:
//   /usr/bin/python3 tests/data/primality_tallies.py 100000000 6
//   100000000 Pix 5761455 Fermat 2057 MR 488 LS 1911 SLS 505 XSL3 399
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "primality.h"
#include "primality/fermat_api.h"
#include "tests/test_mpz.h"

namespace {

// Primes (by the strong Baillie-PSW test, exact below 2^64), then the
// composites passing Fermat, Miller-Rabin, Lucas-Selfridge, strong
// Lucas-Selfridge, extra strong Lucas and the standard Baillie-PSW test.
using Tally = std::array<long, 7>;

Tally tallyOdd(long lFrom, long lTo, long lStep) {
  Tally t{};
  Z N, scratch;
  for (long n = lFrom; n < lTo; n += lStep) {
    mpz_set_si(N.z, n);
    if (iBPSW(N.z, 1)) {
      ++t[0];
      continue;
    }
    t[1] += quorvel::iFermat2(N.z, scratch.z);
    t[2] += iMillerRabin(N.z, 2);
    t[3] += iLucasSelfridge(N.z);
    t[4] += iStrongLucasSelfridge(N.z);
    t[5] += iExtraStrongLucas(N.z, 3);
    t[6] += iBPSW(N.z, 0);
  }
  return t;
}

TEST(PrimalityTalliesSlow, EveryOddNBelow1e8) {
  constexpr int kThreads = 4;
  std::vector<Tally> vecT(kThreads);
  std::vector<std::thread> vecThreads;
  for (int i = 0; i < kThreads; ++i)
    vecThreads.emplace_back([&vecT, i] { vecT[i] = tallyOdd(3 + 2 * i, 100000000, 2 * kThreads); });
  for (std::thread& th : vecThreads) th.join();
  Tally t{};
  for (const Tally& u : vecT)
    for (size_t k = 0; k < t.size(); ++k) t[k] += u[k];
  EXPECT_EQ(t[0] + 1, 5761455);  // and the prime 2
  EXPECT_EQ(t[1], 2057);
  EXPECT_EQ(t[2], 488);
  EXPECT_EQ(t[3], 1911);
  EXPECT_EQ(t[4], 505);
  EXPECT_EQ(t[5], 399);
  EXPECT_EQ(t[6], 0);
}

}  // namespace
