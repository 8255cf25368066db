// tests/enumerate_psp2_test.cpp - the enumerator of base-2 pseudoprimes
// against published counts (OEIS A055550, A055552, A001567), brute-force
// counts by powers of two and the orders of 2 from PARI/GP
// (tests/data/enumerate_reference.gp), and the definition itself on windows
// of every size class of its sieve.
#include "enumerate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Found {
  std::vector<std::string> vecN;
  std::vector<int> vecStrong;
};

int iCollect(const mpz_t mpzN, int iStrong, void* pUser) {
  Found* f = static_cast<Found*>(pUser);
  char* sz = mpz_get_str(nullptr, 10, mpzN);
  f->vecN.push_back(sz);
  free(sz);
  f->vecStrong.push_back(iStrong != 0);
  return 0;
}

Found found(const char* szLB, const char* szUB, int iThreads) {
  mpz_t mpzLB, mpzUB;
  mpz_init_set_str(mpzLB, szLB, 0);
  mpz_init_set_str(mpzUB, szUB, 0);
  Found f;
  EXPECT_EQ(iEnumeratePsp2(mpzLB, mpzUB, iThreads, iCollect, &f), 0);
  mpz_clears(mpzLB, mpzUB, nullptr);
  return f;
}

// Every odd composite N in [LB, UB] with 2^(N-1) = 1 (mod N), one by one.
std::vector<std::string> byDefinition(const mpz_t mpzLB, const mpz_t mpzUB) {
  std::vector<std::string> vec;
  mpz_t n, r, two;
  mpz_init_set(n, mpzLB);
  mpz_inits(r, nullptr);
  mpz_init_set_ui(two, 2);
  if (mpz_cmp_ui(n, 3) < 0) mpz_set_ui(n, 3);
  if (mpz_even_p(n)) mpz_add_ui(n, n, 1);
  for (; mpz_cmp(n, mpzUB) <= 0; mpz_add_ui(n, n, 2)) {
    mpz_sub_ui(r, n, 1);
    mpz_powm(r, two, r, n);
    if (mpz_cmp_ui(r, 1) == 0 && !mpz_probab_prime_p(n, 30)) {
      char* sz = mpz_get_str(nullptr, 10, n);
      vec.push_back(sz);
      free(sz);
    }
  }
  mpz_clears(n, r, two, nullptr);
  return vec;
}

TEST(Psp2, CountsBelowPowersOfTenAndTwo) {
  // A055550 (base-2 Fermat) and A055552 (strong) below 10^3 .. 10^8.
  const struct {
    const char* szX;
    size_t nFermat, nStrong;
  } kDecades[] = {{"1000", 3, 0}, {"10000", 22, 5}, {"100000", 78, 16},
                  {"1000000", 245, 46}, {"10000000", 750, 162}, {"100000000", 2057, 488}};
  for (const auto& d : kDecades) {
    const Found f = found("0", d.szX, 4);
    size_t nStrong = 0;
    for (int s : f.vecStrong) nStrong += s;
    EXPECT_EQ(f.vecN.size(), d.nFermat) << d.szX;
    EXPECT_EQ(nStrong, d.nStrong) << d.szX;
  }
  // Below 2^k, by brute force (enumerate_reference.gp).
  const size_t kBinades[] = {3, 8, 13, 19, 32, 45, 64, 89, 124, 175, 251, 361, 502, 693, 944, 1264, 1713};
  const Found f = found("0", "0x4000000", 3);
  for (int k = 10; k <= 26; ++k) {
    size_t n = 0;
    while (n < f.vecN.size() && std::stoull(f.vecN[n]) < (1ull << k)) ++n;
    EXPECT_EQ(n, kBinades[k - 10]) << "2^" << k;
  }
}

TEST(Psp2, FirstTermsAndTheSquaresOfTheWieferichPrimes) {
  const Found f = found("0", "3000", 1);
  const std::vector<std::string> kA001567 = {"341", "561", "645", "1105", "1387", "1729",
                                             "1905", "2047", "2465", "2701", "2821"};
  EXPECT_EQ(f.vecN, kA001567);
  // 1093^2 and 3511^2 are the pseudoprimes with a square factor below 10^8:
  // the windows around them hold exactly those.
  EXPECT_EQ(found("1194640", "1194660", 1).vecN, std::vector<std::string>{"1194649"});
  EXPECT_EQ(found("12327100", "12327140", 2).vecN, std::vector<std::string>{"12327121"});
  // Empty and one-number intervals; the same list for every thread count.
  EXPECT_TRUE(found("342", "560", 1).vecN.empty());
  EXPECT_EQ(found("561", "561", 1).vecN, std::vector<std::string>{"561"});
  EXPECT_EQ(found("0", "50000000", 1).vecN, found("0", "50000000", 7).vecN);
}

// Windows against the definition: below the table's limit, across 2^32, at
// 10^12 and 10^15 with a pseudoprime inside (each window is checked whole).
TEST(Psp2, WindowsAgreeWithTheDefinition) {
  const struct {
    const char* szLB;
    const char* szUB;
  } kWindows[] = {
      {"4294000000", "4295500000"},            // across 2^32
      {"999999000000", "1000000400000"},       // at 10^12
      {"1000000000000000", "1000000000300000"},
      // Around pseudoprimes at 10^12 and 10^15 (checked with gp, which
      // factors them as 577351 * 1732051, 23 * 37 * 89 * 113 * 331 * 353 and
      // 522281 * 1914678481):
      {"1000001200000", "1000001700000"},
      {"1000000191600000", "1000000191800000"},
  };
  for (const auto& w : kWindows) {
    mpz_t mpzLB, mpzUB;
    mpz_init_set_str(mpzLB, w.szLB, 10);
    mpz_init_set_str(mpzUB, w.szUB, 10);
    EXPECT_EQ(found(w.szLB, w.szUB, 4).vecN, byDefinition(mpzLB, mpzUB)) << w.szLB;
    mpz_clears(mpzLB, mpzUB, nullptr);
  }
}

TEST(Psp2, RefusesBoundsOfMoreThan68Bits) {
  mpz_t mpzLB, mpzUB;
  mpz_init_set_ui(mpzLB, 1);
  mpz_init_set_str(mpzUB, "0x100000000000000000", 0);  // 2^68
  Found f;
  EXPECT_EQ(iEnumeratePsp2(mpzLB, mpzUB, 1, iCollect, &f), -1);
  EXPECT_TRUE(f.vecN.empty());
  mpz_clears(mpzLB, mpzUB, nullptr);
}

TEST(Psp2, OrdersOfTwoFromPari) {
  const struct {
    uint64_t ullP, ullL;
  } kOrders[] = {{3, 2},           {7, 3},          {1093, 364},      {3511, 1755},
                 {8191, 13},       {131071, 17},    {131101, 228},    {4294967291, 4294967290},
                 {4294967311, 2147483655},          {17179869143ull, 8589934571ull}};
  for (const auto& o : kOrders) EXPECT_EQ(ullOrderOfTwo(o.ullP), o.ullL) << o.ullP;
  for (uint64_t ullNot : {0ull, 1ull, 2ull, 9ull, 4294967297ull, 17179869184ull + 1})
    EXPECT_EQ(ullOrderOfTwo(ullNot), 0u) << ullNot;
}

// The order's definition for every prime below 2^20: 2^L = 1, and 2^(L/r)
// != 1 for every prime r of L, by GMP's exponentiation.
TEST(Psp2, OrdersOfTwoByDefinitionBelow2To20) {
  mpz_t p, e, r, two;
  mpz_inits(p, e, r, nullptr);
  mpz_init_set_ui(two, 2);
  for (uint64_t ullP = 3; ullP < (1u << 20); ullP += 2) {
    mpz_set_ui(p, ullP);
    const uint64_t ullL = ullOrderOfTwo(ullP);
    if (!mpz_probab_prime_p(p, 25)) {
      ASSERT_EQ(ullL, 0u) << ullP;
      continue;
    }
    mpz_set_ui(e, ullL);
    mpz_powm(r, two, e, p);
    ASSERT_EQ(mpz_cmp_ui(r, 1), 0) << ullP;
    uint64_t ullRest = ullL;
    for (uint64_t q = 2; q * q <= ullRest || ullRest > 1; ++q) {
      if (q * q > ullRest) q = ullRest;
      if (ullRest % q) continue;
      while (ullRest % q == 0) ullRest /= q;
      mpz_set_ui(e, ullL / q);
      mpz_powm(r, two, e, p);
      ASSERT_NE(mpz_cmp_ui(r, 1), 0) << ullP << " " << q;
    }
  }
  mpz_clears(p, e, r, two, nullptr);
}

}  // namespace
