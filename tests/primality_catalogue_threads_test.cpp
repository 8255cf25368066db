// tests/primality_catalogue_threads_test.cpp - the catalogue's tests called
// from eight threads at once in a fresh process, so that the threads race
// for the small-prime table, the per-thread scratch integers and ulDmax;
// the verdicts must be those of tests/data/catalogue_big.txt
// (Math::Prime::Util) on every thread.  CI runs it under ThreadSanitizer.
//
// A file of its own, and a single test in it: ctest runs each test in its
// own process, and nothing else in this one may touch the table first.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/primality_catalogue.h"

namespace {

struct Row {
  std::string strN;
  std::array<int, kCatalogueTests> aiWant;
};

// The rows up to 1024 bits (the larger ones add time under the sanitizer,
// not paths).
std::vector<Row> vecRows() {
  std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/catalogue_big.txt");
  std::vector<Row> vec;
  std::string strLine, strKind;
  int iBits;
  while (std::getline(in, strLine)) {
    if (strLine.empty() || strLine[0] == '#') continue;
    std::istringstream row(strLine);
    Row r;
    row >> iBits >> strKind >> r.strN;
    for (int& i : r.aiWant) row >> i;
    if (!row.fail() && iBits <= 1024) vec.push_back(r);
  }
  return vec;
}

TEST(CatalogueThreads, EveryTestFromEightThreadsAsTheReference) {
  const std::vector<Row> vec = vecRows();
  ASSERT_GT(vec.size(), 40u);
  constexpr int kThreads = 8;
  std::array<int, kThreads> aiBad{};
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < kThreads; ++t)
    vecThreads.emplace_back([&, t] {
      Z n;
      for (size_t k = 0; k < vec.size(); ++k) {
        const Row& r = vec[(k + static_cast<size_t>(t) * 5) % vec.size()];
        mpz_set_str(n.z, r.strN.c_str(), 10);
        for (int i = 0; i < kCatalogueTests; ++i)
          aiBad[t] += (kCatalogue[i].pfn(n.z) != 0) != r.aiWant[i];
      }
    });
  for (std::thread& th : vecThreads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(aiBad[t], 0) << "thread " << t;
}

}  // namespace
