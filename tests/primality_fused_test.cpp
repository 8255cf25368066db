// The fused battery against the seven calls it stands in for: every verdict
// identical on every odd N below 10^6 and on windows around 2^32, 2^64 and
// 2^128, at 10^20, at 256 to 2048 bits and around Arnault's 397-digit strong
// pseudoprime (tests/data/arnault_397.py); the window sieve's factors those
// of the folds (below 1000) or all below 2^16 (the wider ones); the exact 64-bit primality against GMP's test, which
// is exact there; and, with the screens off (fused_seam.h), planted
// composites whose verdicts the shared chain and ladder must tell apart: a
// Fermat pseudoprime that is not a strong one, a Lucas pseudoprime that is
// not a strong one, squares, and the pseudoprimes of every test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "primality.h"
#include "primality/fermat_api.h"
#include "primality/fused_api.h"
#include "primality/fused_seam.h"
#include "primality/ladder_seam.h"
#include "primality/small_factors.h"
#include "primality/window_factors.h"
#include "tests/test_mpz.h"

namespace {

using namespace quorvel;

const char kArnault[] = "2887148238050771212671429597130393991977609459279722700926516024197432303799152733116328983144639225941977803110929349655578418949441740933805615113979999421542416933972905423711002751042080134966731755152859226962916775325475044445856101949404200039904432116776619949629539250452698719329070373564032273701278453899126120309244841494728976885406024976768122077071687938121709811322297802059565867";

std::vector<int> vecSeparate(const mpz_t n, mpz_t scratch) {
  return {iFermat2(n, scratch), iMillerRabin(n, 2), iLucasSelfridge(n),
          iStrongLucasSelfridge(n), iExtraStrongLucas(n, 3), iBPSW(n, 0), iBPSW(n, 1)};
}

std::vector<int> vecFused(const mpz_t n, mpz_t scratch) {
  FusedVerdicts f;
  vFusedVerdicts(n, &f, scratch);
  return {f.iFermat2, f.iMR2, f.iLS, f.iSLS, f.iXSL3, f.iBPSW, f.iSBPSW};
}

// The odd candidates first, first + 2, ... (iCount of them) in windows of
// ulWindow: the factors the window sieve loads must be those the folds find,
// the wider ones every prime factor below 2^16, and the fused verdicts
// those of the seven calls.  Returns the number of
// candidates that passed some test, so that a window is seen to hold some.
int iCheckWindows(const mpz_t mpzFirst, uint32_t ulCount, uint32_t ulWindow) {
  Z n, scratch;
  mpz_set(n.z, mpzFirst);
  int nPassing = 0;
  for (uint32_t j0 = 0; j0 < ulCount; j0 += ulWindow) {
    const uint32_t ulHere = ulCount - j0 < ulWindow ? ulCount - j0 : ulWindow;
    vSieveWindow(n.z, ulHere);
    for (uint32_t j = 0; j < ulHere; ++j, mpz_add_ui(n.z, n.z, 2)) {
      const std::vector<int> vecWant = vecSeparate(n.z, scratch.z);  // folds fill the cache
      const SmallFactors small = smallFactorsOf(n.z);
      int nWider;
      const uint32_t* p = pulWiderFactorsOf(n.z, &nWider);
      const std::vector<uint32_t> vecWider(p, p + nWider);
      EXPECT_EQ(iLoadWindowFactors(n.z), 1) << n.str();
      const SmallFactors& loaded = smallFactorsOf(n.z);
      EXPECT_EQ(std::vector<uint16_t>(loaded.aulPrime, loaded.aulPrime + loaded.nCount),
                std::vector<uint16_t>(small.aulPrime, small.aulPrime + small.nCount))
          << n.str();
      // The wider factors: from two limbs on every prime factor from 1009 to
      // 2^16, to 2^22 from 12 limbs on (checked by trial on every 16th
      // candidate), the folds' among
      // them; for one limb none, as the folds find.
      p = pulWiderFactorsOf(n.z, &nWider);
      const std::vector<uint32_t> vecLoaded(p, p + nWider);
      for (uint32_t ulP : vecLoaded) EXPECT_TRUE(mpz_divisible_ui_p(n.z, ulP)) << n.str();
      for (uint32_t ulP : vecWider)
        EXPECT_NE(std::find(vecLoaded.begin(), vecLoaded.end(), ulP), vecLoaded.end()) << n.str();
      if (mpz_size(n.z) == 1) {
        EXPECT_TRUE(vecLoaded.empty()) << n.str();
      }
      if (mpz_size(n.z) >= 2 && j % 16 == 0 && mpz_size(mpzFirst) == mpz_size(n.z)) {
        // (2^22 from 12 limbs on.)
        const uint32_t ulTop = mpz_size(n.z) >= 12 ? 1u << 22 : 65536;
        std::vector<uint32_t> vecTrial;
        for (uint32_t c = 1009; c < ulTop; c += 2)
          if (mpz_divisible_ui_p(n.z, c) && iIsPrime32(c)) vecTrial.push_back(c);
        EXPECT_EQ(vecLoaded, vecTrial) << n.str();
      }
      EXPECT_EQ(vecFused(n.z, scratch.z), vecWant) << n.str();
      for (int v : vecWant) nPassing += v;
      if (mpz_size(n.z) == 1 && mpz_cmp_ui(n.z, 3) >= 0) {
        EXPECT_EQ(iIsPrimeOdd64(n.z), mpz_probab_prime_p(n.z, 13) > 0) << n.str();
      }
    }
  }
  return nPassing;
}

TEST(PrimalityFused, EveryOddNBelow1000000) {
  Z first(3L);
  EXPECT_GT(iCheckWindows(first.z, 499999, 512), 0);
}

TEST(PrimalityFused, WindowsAtEachSize) {
  struct {
    const char* szWhat;
    const char* szStart;  // an expression of GMP's reader, base 0
    uint32_t ulCount, ulWindow;
  } const kCases[] = {
      {"2^32", "0xfffffc01", 1024, 512},
      {"2^64", "0xfffffffffffffc01", 1024, 512},  // the window crosses into two limbs
      {"2^128", "0xfffffffffffffffffffffffffffffe01", 512, 32},
      {"10^20", "100000000000000000001", 512, 512},
      {"2^256", "0x10000000000000000000000000000000000000000000000000000000000000001", 128, 32},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.szWhat);
    Z first;
    ASSERT_EQ(mpz_set_str(first.z, c.szStart, 0), 0);
    EXPECT_GT(iCheckWindows(first.z, c.ulCount, c.ulWindow), 0);
  }
  Z big;
  mpz_ui_pow_ui(big.z, 10, 300);
  mpz_add_ui(big.z, big.z, 1);
  iCheckWindows(big.z, 40, 4);
  mpz_ui_pow_ui(big.z, 2, 2048);
  mpz_add_ui(big.z, big.z, 1);
  iCheckWindows(big.z, 32, 16);  // the deep primes too
  // Around Arnault's number, which passes the Fermat and strong tests.
  Z arnault(kArnault);
  mpz_sub_ui(big.z, arnault.z, 20);
  EXPECT_GE(iCheckWindows(big.z, 21, 4), 2);
}

TEST(PrimalityFused, PlantedCompositesWithTheScreensOff) {
  const char* const kPlanted[] = {
      "341", "561", "645", "1105", "1387", "1729", "1905",             // Fermat only
      "2047", "3277", "4033", "4681", "8321", "3215031751",            // strong base 2
      "323", "377", "1159", "1829", "3827", "5459", "5777", "10877",   // Lucas, strong Lucas
      "989", "3239", "5777", "10469", "11951",                         // extra strong base 3
      "9", "25", "1194649", "12327121",                                // squares
      "318665857834031151167461", "3317044064679887385961981", kArnault};
  Z n, scratch;
  bFusedScreens = false;
  for (const char* sz : kPlanted) {
    mpz_set_str(n.z, sz, 10);
    const std::vector<int> vecWant = vecSeparate(n.z, scratch.z);
    EXPECT_EQ(vecFused(n.z, scratch.z), vecWant) << sz;
  }
  // And every odd N below 20000 with the screens off.
  for (unsigned long u = 3; u < 20000; u += 2) {
    mpz_set_ui(n.z, u);
    EXPECT_EQ(vecFused(n.z, scratch.z), vecSeparate(n.z, scratch.z)) << u;
  }
  bFusedScreens = true;
  // 341 passes the Fermat test but not the strong one; 323 the Lucas test
  // but not the strong Lucas test: one shared step, two verdicts.
  mpz_set_ui(n.z, 341);
  EXPECT_EQ(vecFused(n.z, scratch.z), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  mpz_set_ui(n.z, 323);
  EXPECT_EQ(vecFused(n.z, scratch.z), (std::vector<int>{0, 0, 1, 0, 0, 0, 0}));
}

// The Selfridge ladder with D = 5 stands in for the extra strong test to
// the base 3 whenever (5/N) = -1: the two verdicts agree on every such odd N
// below 20000 in each arithmetic (one limb, two, and the general one), the
// extra strong pseudoprimes among them included.
TEST(PrimalityFused, SelfridgeLadderWithDFiveGivesTheExtraStrongVerdict) {
  Z n, five(5L);
  for (mp_size_t nMinLimbs : {0, 2, 5}) {
    SCOPED_TRACE(nMinLimbs);
    int nPassing = 0, nPseudoprimes = 0;
    for (unsigned long u = 7; u < 20000; u += 2) {
      mpz_set_ui(n.z, u);
      if (mpz_jacobi(five.z, n.z) != -1) continue;
      int iLucas, iExtraStrong = -1;
      const int iStrong = iSelfridgeBothVLadder(n.z, -1, &iLucas, nMinLimbs, &iExtraStrong);
      EXPECT_EQ(iStrong, iStrongLucasSelfridge(n.z)) << u;
      EXPECT_EQ(iExtraStrong, iExtraStrongLucas(n.z, 3)) << u;
      nPassing += iExtraStrong;
      nPseudoprimes += iExtraStrong && !iIsPrime32(static_cast<uint32_t>(u));
    }
    EXPECT_GT(nPassing, 1000);
    EXPECT_GE(nPseudoprimes, 1);  // 5777 among them
  }
}

TEST(PrimalityFused, OtherNByTheSevenCalls) {
  Z n, scratch;
  for (long l : {1L, 2L, 4L, 100L}) {
    mpz_set_si(n.z, l);
    EXPECT_EQ(vecFused(n.z, scratch.z), vecSeparate(n.z, scratch.z)) << l;
  }
}

}  // namespace
