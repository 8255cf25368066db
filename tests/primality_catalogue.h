// tests/primality_catalogue.h - the catalogue's tests by their keys, and
// the counts of the odd composites each lets through below a bound, for
// tests/primality_catalogue_test.cpp and its slow companion.
#ifndef QUORVEL_TESTS_PRIMALITY_CATALOGUE_H
#define QUORVEL_TESTS_PRIMALITY_CATALOGUE_H

#include <gmp.h>

#include <array>
#include <thread>
#include <vector>

#include "primality.h"
#include "tests/test_mpz.h"

// The keys in the order of the columns of tests/data/catalogue_big.txt and
// of the counts of tests/data/catalogue_reference.pl.
struct CatalogueTest {
  const char* szKey;
  int (*pfn)(const mpz_t);
};

inline int iFermat2Key(const mpz_t n) { return iFermat(n, 2); }
inline int iFermat3Key(const mpz_t n) { return iFermat(n, 3); }
inline int iEuler2Key(const mpz_t n) { return iEulerJacobi(n, 2); }
inline int iEuler3Key(const mpz_t n) { return iEulerJacobi(n, 3); }
inline int iStrong2Key(const mpz_t n) { return iStrongFermat(n, 2); }
inline int iStrong3Key(const mpz_t n) { return iStrongFermat(n, 3); }

constexpr int kCatalogueTests = 12;
inline const std::array<CatalogueTest, kCatalogueTests> kCatalogue = {{
    {"fermat2", iFermat2Key},
    {"fermat3", iFermat3Key},
    {"euler2", iEuler2Key},
    {"euler3", iEuler3Key},
    {"mr2", iStrong2Key},
    {"mr3", iStrong3Key},
    {"es", iExtraStrongLucasBaillie},
    {"aes", iAlmostExtraStrongLucas},
    {"frobenius", iFrobenius5},
    {"perrin", iPerrin},
    {"lsv", iLucasV},
    {"bfw", iBFW},
}};

using CatalogueCounts = std::array<long, kCatalogueTests>;

// The odd composites N < lBound that pass each test, on iThreads threads
// (thread t takes the odd N = 2 (t + k iThreads) + 1); primes by iIsPrime64,
// exact below 2^64.
inline CatalogueCounts catalogueCounts(long lBound, int iThreads) {
  std::vector<CatalogueCounts> vecCounts(iThreads, CatalogueCounts{});
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < iThreads; ++t)
    vecThreads.emplace_back([&, t] {
      Z n;
      for (long k = 2L * t + 3; k < lBound; k += 2L * iThreads) {
        mpz_set_si(n.z, k);
        bool bPrimeKnown = false, bPrime = false;
        for (int i = 0; i < kCatalogueTests; ++i) {
          if (!kCatalogue[i].pfn(n.z)) continue;
          if (!bPrimeKnown) {
            bPrime = iIsPrime64(static_cast<uint64_t>(k), 0);
            bPrimeKnown = true;
          }
          if (!bPrime) ++vecCounts[t][i];
        }
      }
    });
  for (std::thread& th : vecThreads) th.join();
  CatalogueCounts total{};
  for (const CatalogueCounts& c : vecCounts)
    for (int i = 0; i < kCatalogueTests; ++i) total[i] += c[i];
  return total;
}

#endif
