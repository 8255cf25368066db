// tests/primality_random_test.cpp - seeded random differential checks of
// every test at 64 to 4096 bits.
//
// 1. A fixed table, tests/data/primality_random.txt, whose expected verdicts
//    come from Debian's python3-gmpy2 and a reference written from the
//    definitions (tests/data/gen_primality.py names the source of each).
// 2. Fresh random integers of 64 to 2048 bits from GMP's generator with a
//    fixed seed: every test must accept a prime (per GMP's
//    mpz_probab_prime_p), and neither form of Baillie-PSW may accept a
//    composite.  QUORVEL_TEST_MULTIPLIER scales the count for long runs.
//    (GMP's mpz_nextprime is too slow at 4096 bits; the table has them.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "primality.h"
#include "tests/test_mpz.h"

namespace {

TEST(RandomTable, VerdictsMatchGmpy2AndReference) {
  const std::string strPath = std::string(QUORVEL_TEST_DATA) + "/primality_random.txt";
  std::ifstream in(strPath);
  ASSERT_TRUE(in) << strPath;
  std::string strLine, szSeed;
  int iRows = 0;
  while (std::getline(in, strLine)) {
    if (strLine.empty()) continue;
    if (strLine[0] == '#') {
      if (szSeed.empty()) szSeed = strLine;
      continue;
    }
    std::istringstream row(strLine);
    int iBits;
    std::string strKind, szN;
    uint32_t ulMrBase;
    int32_t lXslBase;
    int iMR2, iMRb, iLS, iSLS, iXSL, iBPSW0, iBPSW1;
    row >> iBits >> strKind >> szN >> ulMrBase >> iMR2 >> iMRb >> iLS >> iSLS >> lXslBase >>
        iXSL >> iBPSW0 >> iBPSW1;
    ASSERT_FALSE(row.fail()) << strLine;
    Z n(szN);
    const std::string strWhere = szSeed + "\n" + strLine;
    EXPECT_EQ(iMillerRabin(n.z, 2), iMR2) << strWhere;
    EXPECT_EQ(iMillerRabin(n.z, ulMrBase), iMRb) << strWhere;
    EXPECT_EQ(iLucasSelfridge(n.z), iLS) << strWhere;
    EXPECT_EQ(iStrongLucasSelfridge(n.z), iSLS) << strWhere;
    EXPECT_EQ(iExtraStrongLucas(n.z, lXslBase), iXSL) << strWhere;
    EXPECT_EQ(iBPSW(n.z, 0), iBPSW0) << strWhere;
    EXPECT_EQ(iBPSW(n.z, 1), iBPSW1) << strWhere;
    ++iRows;
  }
  EXPECT_EQ(iRows, 95);  // every row of the table was read
}

TEST(RandomFresh, PrimesPassEveryTestCompositesFailBaillieP) {
  const unsigned long ulSeed = ulTestSeed(20090608);
  const int iMult = iTestMultiplier();
  SeededRandom rand(ulSeed);
  gmp_randstate_t& rs = rand.rs;
  mpz_t n;
  mpz_init(n);
  for (unsigned ulBits : {64u, 128u, 256u, 512u, 1024u, 2048u}) {
    const int iCount = (ulBits <= 512 ? 20 : ulBits <= 1024 ? 6 : 2) * iMult;
    for (int i = 0; i < iCount; ++i) {
      mpz_urandomb(n, rs, ulBits);
      mpz_setbit(n, ulBits - 1);
      mpz_setbit(n, 0);
      // Every other number is moved on to a prime.
      if (i % 2) mpz_nextprime(n, n);
      const uint32_t ulBase = gmp_urandomb_ui(rs, 32);
      const int32_t lBase = static_cast<int32_t>(gmp_urandomb_ui(rs, 31));
      char* szN = mpz_get_str(nullptr, 10, n);
      const std::string strWhere = "seed " + std::to_string(ulSeed) + " bits " +
                                  std::to_string(ulBits) + " N=" + szN;
      free(szN);
      if (mpz_probab_prime_p(n, 30)) {
        EXPECT_EQ(iMillerRabin(n, 2), 1) << strWhere;
        EXPECT_EQ(iMillerRabin(n, ulBase), 1) << strWhere << " base " << ulBase;
        EXPECT_EQ(iLucasSelfridge(n), 1) << strWhere;
        EXPECT_EQ(iStrongLucasSelfridge(n), 1) << strWhere;
        EXPECT_EQ(iExtraStrongLucas(n, 3), 1) << strWhere;
        EXPECT_EQ(iExtraStrongLucas(n, lBase), 1) << strWhere << " base " << lBase;
        EXPECT_EQ(iBPSW(n, 0), 1) << strWhere;
        EXPECT_EQ(iBPSW(n, 1), 1) << strWhere;
      } else {
        EXPECT_EQ(iBPSW(n, 0), 0) << strWhere;
        EXPECT_EQ(iBPSW(n, 1), 0) << strWhere;
      }
    }
  }
  mpz_clear(n);
}

}  // namespace
