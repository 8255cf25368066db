// tests/primality_pseudoprimes_test.cpp - each test on the pseudoprimes of
// all the tests: it must accept its own and reject the others'.
//
// Lists: strong base-2 pseudoprimes (OEIS A001262), base-2 Fermat
// pseudoprimes that are not strong (A001567), Lucas-Selfridge (A217120) and
// strong Lucas-Selfridge (A217255) pseudoprimes, and the composites below
// 60000 that pass the extra strong test with base 3 (this test's own choice
// of P and index), plus strong pseudoprimes to many prime bases: 3215031751
// (bases 2..7), 3825123056546413051 (2..23, Jiang and Deng; in fact 2..31),
// 318665857834031151167461 and 3317044064679887385961981 (2..37 and 2..41,
// Sorenson and Webster).  Expected verdicts from Debian's python3-gmpy2
// 2.1.2 (is_strong_prp(N, 2), is_selfridge_prp, is_strong_selfridge_prp)
// and, for the extra strong test, the reference in
// tests/data/gen_primality.py (xsl_reference(N, 3)).
#include <gtest/gtest.h>

#include "primality.h"
#include "tests/test_mpz.h"

namespace {

struct Pseudo {
  const char* szN;
  int iMR2, iLS, iSLS, iXSL3;
};

const Pseudo aPseudo[] = {
    // N                        MR2 LS SLS XSL3
    // Fermat base 2 only.
    {"341", 0, 0, 0, 0}, {"561", 0, 0, 0, 0}, {"645", 0, 0, 0, 0},
    {"1105", 0, 0, 0, 0}, {"1387", 0, 0, 0, 0}, {"1729", 0, 0, 0, 0},
    {"1905", 0, 0, 0, 0},
    // Strong base 2.
    {"2047", 1, 0, 0, 0}, {"3277", 1, 0, 0, 0}, {"4033", 1, 0, 0, 0},
    {"4681", 1, 0, 0, 0}, {"8321", 1, 0, 0, 0}, {"15841", 1, 0, 0, 0},
    {"29341", 1, 0, 0, 0}, {"42799", 1, 0, 0, 0}, {"49141", 1, 0, 0, 0},
    {"52633", 1, 0, 0, 0}, {"65281", 1, 0, 0, 0}, {"74665", 1, 0, 0, 0},
    {"80581", 1, 0, 0, 0}, {"85489", 1, 0, 0, 0}, {"88357", 1, 0, 0, 0},
    {"90751", 1, 0, 0, 0},
    {"3215031751", 1, 0, 0, 1},
    {"3825123056546413051", 1, 0, 0, 1},
    {"318665857834031151167461", 1, 0, 0, 0},
    {"3317044064679887385961981", 1, 0, 0, 1},
    // Lucas-Selfridge, not strong.
    {"323", 0, 1, 0, 0}, {"377", 0, 1, 0, 0}, {"1159", 0, 1, 0, 0},
    {"1829", 0, 1, 0, 0}, {"3827", 0, 1, 0, 0}, {"9071", 0, 1, 0, 0},
    {"9179", 0, 1, 0, 0},
    // Strong Lucas-Selfridge.
    {"5459", 0, 1, 1, 0}, {"16109", 0, 1, 1, 0}, {"18971", 0, 1, 1, 0},
    {"22499", 0, 1, 1, 0}, {"24569", 0, 1, 1, 0}, {"25199", 0, 1, 1, 0},
    {"40309", 0, 1, 1, 0}, {"58519", 0, 1, 1, 0},
    // Strong Lucas-Selfridge and extra strong with base 3 (N + 1 branch).
    {"5777", 0, 1, 1, 1}, {"10877", 0, 1, 1, 1},
    // Extra strong with base 3 only (N - 1 branch).
    {"4181", 0, 0, 0, 1}, {"13201", 0, 0, 0, 1}, {"15251", 0, 0, 0, 1},
    {"51841", 0, 0, 0, 1},
};

TEST(Pseudoprimes, EachTestAcceptsItsOwnAndRejectsTheOthers) {
  for (const Pseudo& c : aPseudo) {
    Z n(c.szN);
    EXPECT_EQ(iMillerRabin(n.z, 2), c.iMR2) << "MR2 N=" << c.szN;
    EXPECT_EQ(iLucasSelfridge(n.z), c.iLS) << "LS N=" << c.szN;
    EXPECT_EQ(iStrongLucasSelfridge(n.z), c.iSLS) << "SLS N=" << c.szN;
    EXPECT_EQ(iExtraStrongLucas(n.z, 3), c.iXSL3) << "XSL3 N=" << c.szN;
    // No composite passes both halves of Baillie-PSW.
    EXPECT_EQ(iBPSW(n.z, 0), 0) << "BPSW N=" << c.szN;
    EXPECT_EQ(iBPSW(n.z, 1), 0) << "SBPSW N=" << c.szN;
  }
}

TEST(Pseudoprimes, StrongToManyBases) {
  // The bases each number is a strong pseudoprime to (gmpy2.is_strong_prp);
  // the next prime base rejects it.
  struct Bases {
    const char* szN;
    uint32_t ulLastPassing, ulFirstFailing;
  };
  const Bases aCases[] = {
      {"3215031751", 7, 11},
      {"3825123056546413051", 31, 37},
      {"318665857834031151167461", 37, 41},
      {"3317044064679887385961981", 41, 43},
  };
  const uint32_t aPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};
  for (const Bases& c : aCases) {
    Z n(c.szN);
    for (uint32_t b : aPrimes) {
      if (b > c.ulLastPassing) break;
      EXPECT_EQ(iMillerRabin(n.z, b), 1) << c.szN << " base " << b;
    }
    EXPECT_EQ(iMillerRabin(n.z, c.ulFirstFailing), 0) << c.szN;
  }
}

}  // namespace
