// tests/primality_catalogue_test.cpp - the catalogue of published tests
// against Math::Prime::Util (tests/data/catalogue_reference.pl, a reference
// only) and the published sequences: every odd N below 10^6, the counts
// below 10^7, random and constructed N up to 4096 bits, the first terms of
// the OEIS entries, and the cases each definition settles on its own.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "primality.h"
#include "tests/primality_catalogue.h"
#include "tests/test_mpz.h"

namespace {

std::string strData(const char* szFile) { return std::string(QUORVEL_TEST_DATA) + "/" + szFile; }

// "key N" lines: the odd composites below 10^6 that pass each test.
std::map<std::string, std::set<long>> listsOfPseudoprimes() {
  std::ifstream in(strData("catalogue_pseudoprimes.txt"));
  std::map<std::string, std::set<long>> lists;
  std::string strLine, strKey;
  long lN;
  while (std::getline(in, strLine)) {
    if (strLine.empty() || strLine[0] == '#') continue;
    std::istringstream row(strLine);
    if (row >> strKey >> lN) lists[strKey].insert(lN);
  }
  return lists;
}

// Every odd N below 10^6: a prime passes every test, a composite exactly
// when the reference lists it.  Primes by a sieve of the test's own.
TEST(Catalogue, EveryOddNBelowAMillionAsTheReference) {
  const long kBound = 1000000;
  const auto lists = listsOfPseudoprimes();
  ASSERT_EQ(lists.size(), static_cast<size_t>(kCatalogueTests - 1));  // bfw lists none
  std::vector<bool> vecComposite(kBound, false);
  for (long p = 2; p * p < kBound; ++p)
    if (!vecComposite[p])
      for (long q = p * p; q < kBound; q += p) vecComposite[q] = true;
  Z n;
  for (const CatalogueTest& t : kCatalogue) {
    const auto it = lists.find(t.szKey);
    const std::set<long> empty;
    const std::set<long>& list = it == lists.end() ? empty : it->second;
    int iBad = 0;
    for (long k = 3; k < kBound; k += 2) {
      mpz_set_si(n.z, k);
      const int iWant = !vecComposite[k] || list.count(k);
      if ((t.pfn(n.z) != 0) != iWant && ++iBad <= 5) ADD_FAILURE() << t.szKey << " " << k;
    }
    EXPECT_EQ(iBad, 0) << t.szKey;
  }
}

// The first odd pseudoprimes of each published sequence.
TEST(Catalogue, FirstTermsOfThePublishedSequences) {
  const std::map<std::string, std::vector<long>> first = {
      {"fermat2", {341, 561, 645, 1105, 1387, 1729}},               // A001567
      {"fermat3", {91, 121, 671, 703, 949, 1105}},                  // A005935, odd terms
      {"euler2", {561, 1105, 1729, 1905, 2047, 2465}},              // A047713
      {"mr2", {2047, 3277, 4033, 4681, 8321, 15841}},               // A001262
      {"mr3", {121, 703, 1891, 3281, 8401, 8911}},                  // A020229
      {"es", {989, 3239, 5777, 10877, 27971, 29681}},               // A217719
      {"aes", {989, 3239, 5777, 10469, 10877, 27971, 29681}},       // Jacobsen's AES
      {"frobenius", {4181, 5777, 6721, 10877, 13201, 15251, 34561}},  // A212424
      {"perrin", {271441, 904631}},                                 // A013998, odd terms
      {"lsv", {913}},                                               // Baillie-Fiori-Wagstaff
  };
  Z n;
  for (const CatalogueTest& t : kCatalogue) {
    const auto it = first.find(t.szKey);
    if (it == first.end()) continue;
    std::vector<long> vecGot;
    for (long k = 9; vecGot.size() < it->second.size() && k < 1000000; k += 2) {
      mpz_set_si(n.z, k);
      if (t.pfn(n.z) && !iIsPrime64(static_cast<uint64_t>(k), 0)) vecGot.push_back(k);
    }
    EXPECT_EQ(vecGot, it->second) << t.szKey;
  }
}

// The odd composites below 10^7 that pass each test, as the reference
// counts them (catalogue_reference.pl counts 10000000; for lsv
// catalogue_counts.py 10000000 lsv, the paper's 913 alone); the
// strengthened test has none (none is known).
TEST(Catalogue, CountsBelowTenMillion) {
  const CatalogueCounts want = {750, 749, 375, 400, 162, 207, 124, 146, 210, 2, 1, 0};
  const CatalogueCounts got = catalogueCounts(10000000, 4);
  for (int i = 0; i < kCatalogueTests; ++i)
    EXPECT_EQ(got[i], want[i]) << kCatalogue[i].szKey;
}

// Random and constructed N up to 4096 bits (primes, odd N, squares,
// p (2p - 1), Carmichael numbers, known pseudoprimes) with the reference's
// verdicts.
TEST(Catalogue, BigNAsTheReference) {
  std::ifstream in(strData("catalogue_big.txt"));
  std::string strLine, strKind, strN;
  int iBits, iRows = 0;
  Z n;
  while (std::getline(in, strLine)) {
    if (strLine.empty() || strLine[0] == '#') continue;
    std::istringstream row(strLine);
    row >> iBits >> strKind >> strN;
    ASSERT_EQ(mpz_set_str(n.z, strN.c_str(), 10), 0) << strLine;
    ++iRows;
    for (const CatalogueTest& t : kCatalogue) {
      int iWant = -1;
      row >> iWant;
      EXPECT_EQ(t.pfn(n.z) != 0, iWant) << t.szKey << " " << strKind << " " << iBits << " " << strN;
    }
  }
  EXPECT_GT(iRows, 50);
}

// The five Lucas-V pseudoprimes below 10^15 (Baillie, Fiori and Wagstaff):
// each passes the Lucas-V test, and the strengthened test rejects it.
TEST(Catalogue, TheFiveLucasVPseudoprimes) {
  for (const char* sz : {"913", "150267335403", "430558874533", "14760229232131",
                         "936916995253453"}) {
    const Z n(sz);
    EXPECT_EQ(iLucasV(n.z), 1) << sz;
    EXPECT_EQ(iBFW(n.z), 0) << sz;
  }
}

// What each definition settles on its own: N < 2 and N = 2, a base that N
// divides, a base sharing a proper factor, bases below 2, even N (which
// only the Fermat and Perrin definitions admit), squares, and the prime 5
// that the Frobenius test's gcd(N, 10) and Baillie's first D = 5 meet.
TEST(Catalogue, EdgeCasesAsTheDefinitionsSettleThem) {
  Z n;
  for (long k : {-7L, 0L, 1L}) {
    mpz_set_si(n.z, k);
    for (const CatalogueTest& t : kCatalogue) EXPECT_EQ(t.pfn(n.z), 0) << t.szKey << " " << k;
  }
  for (long k : {2L, 3L, 5L, 7L, 11L, 13L}) {
    mpz_set_si(n.z, k);
    for (const CatalogueTest& t : kCatalogue) EXPECT_EQ(t.pfn(n.z) != 0, 1) << t.szKey << " " << k;
  }
  struct Based {
    long lN;
    uint32_t ulBase;
    int iFermat, iEuler, iStrong;
  };
  const Based aBased[] = {
      {5, 5, 1, 1, 1},     // N divides the base, N prime
      {3, 9, 1, 1, 1},     //
      {9, 9, 0, 0, 0},     // N divides the base, N composite (iMillerRabin: 1)
      {15, 45, 0, 0, 0},   //
      {9, 3, 0, 0, 0},     // a proper common factor
      {91, 7, 0, 0, 0},    //
      {341, 0, 1, 0, 0},   // bases 0 and 1 are 2
      {341, 1, 1, 0, 0},   //
      {2047, 1, 1, 1, 1},  //
      {286, 3, 1, 0, 0},   // even: A005935 has 286
      {1105, 2, 1, 1, 0},  // Carmichael, Euler-Jacobi base 2
      {121, 3, 1, 1, 1},   // a square: strong base 3
  };
  for (const Based& c : aBased) {
    mpz_set_si(n.z, c.lN);
    EXPECT_EQ(iFermat(n.z, c.ulBase) != 0, c.iFermat) << c.lN << " " << c.ulBase;
    EXPECT_EQ(iEulerJacobi(n.z, c.ulBase) != 0, c.iEuler) << c.lN << " " << c.ulBase;
    EXPECT_EQ(iStrongFermat(n.z, c.ulBase) != 0, c.iStrong) << c.lN << " " << c.ulBase;
  }
  mpz_set_si(n.z, 9);
  EXPECT_EQ(iMillerRabin(n.z, 9), 1);  // the base raised to 10
  // Perrin's even pseudoprimes (A013998); the other tests reject even N.
  for (long k : {16532714L, 27422714L}) {
    mpz_set_si(n.z, k);
    EXPECT_EQ(iPerrin(n.z), 1) << k;
    for (const CatalogueTest& t : kCatalogue) {
      if (t.pfn != iPerrin) {
        EXPECT_EQ(t.pfn(n.z), 0) << t.szKey << " " << k;
      }
    }
  }
  // 5 divides every multiple of 5: a proper factor for the Frobenius test.
  for (long k : {15L, 25L, 5L * 4181L}) {
    mpz_set_si(n.z, k);
    EXPECT_EQ(iFrobenius5(n.z), 0) << k;
  }
  // Squares of primes: no D with (D/N) = -1, so every Lucas test says 0.
  for (long k : {9L, 25L, 49L, 1194649L /* 1093^2 */, 12327121L /* 3511^2 */}) {
    mpz_set_si(n.z, k);
    EXPECT_EQ(iExtraStrongLucasBaillie(n.z), 0) << k;
    EXPECT_EQ(iAlmostExtraStrongLucas(n.z), 0) << k;
    EXPECT_EQ(iLucasV(n.z), 0) << k;
    EXPECT_EQ(iBFW(n.z), 0) << k;
  }
  // The caller's N is not changed.
  Z big("3317044064679887385961981");
  for (const CatalogueTest& t : kCatalogue) {
    t.pfn(big.z);
    EXPECT_EQ(big.str(), "3317044064679887385961981") << t.szKey;
  }
}

}  // namespace
