// tests/primality_threads_test.cpp - every primality test called from
// several threads at once in a fresh process, so that the threads race to
// build the small-prime table and the per-thread caches and scratch areas,
// and contend for ulDmax.  Run under ThreadSanitizer by CI (.ci/run); here
// the verdicts must be those of tests/data/primality_random.txt (gmpy2 and
// the reference of gen_primality.py) on every thread.
//
// A file of its own, and a single test in it: ctest runs each test in its
// own process, and nothing else in this one may touch the table first.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "primality.h"
#include "primality/fermat_api.h"
#include "tests/test_mpz.h"

namespace {

struct Row {
  std::string strN;
  int iBits;
  uint32_t ulMrBase;
  int32_t lXslBase;
  int iMR2, iMRb, iLS, iSLS, iXSL, iBPSW0, iBPSW1;
};

// The table's rows up to 1024 bits (the larger ones add time under the
// sanitizer, not paths).
std::vector<Row> vecRows() {
  std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/primality_random.txt");
  std::vector<Row> vec;
  std::string strLine, strKind;
  while (std::getline(in, strLine)) {
    if (strLine.empty() || strLine[0] == '#') continue;
    std::istringstream row(strLine);
    Row r;
    row >> r.iBits >> strKind >> r.strN >> r.ulMrBase >> r.iMR2 >> r.iMRb >> r.iLS >> r.iSLS >>
        r.lXslBase >> r.iXSL >> r.iBPSW0 >> r.iBPSW1;
    if (!row.fail() && r.iBits <= 1024) vec.push_back(r);
  }
  return vec;
}

// The mismatches of one thread's pass over the rows, starting at row
// iStart so that the threads meet different N at the same moment.
int iCheckRows(const std::vector<Row>& vec, size_t iStart) {
  int iBad = 0;
  Z n, fermat, want;
  for (size_t k = 0; k < vec.size(); ++k) {
    const Row& r = vec[(iStart + k) % vec.size()];
    mpz_set_str(n.z, r.strN.c_str(), 10);
    iBad += iMillerRabin(n.z, 2) != r.iMR2;
    iBad += iMillerRabin(n.z, r.ulMrBase) != r.iMRb;
    iBad += iLucasSelfridge(n.z) != r.iLS;
    iBad += iStrongLucasSelfridge(n.z) != r.iSLS;
    iBad += iExtraStrongLucas(n.z, r.lXslBase) != r.iXSL;
    iBad += iBPSW(n.z, 0) != r.iBPSW0;
    iBad += iBPSW(n.z, 1) != r.iBPSW1;
    // A probable prime by the strong Baillie-PSW test passes iPrP's extra
    // bases too in this table; trial division never contradicts BPSW.
    iBad += iPrP(n.z, 3, 0) != r.iBPSW1;
    const uint32_t ulDiv = ulPrmDiv(n.z, 1000);
    iBad += ulDiv >= 2 && r.iBPSW0;
    mpz_set_ui(want.z, 2);
    mpz_powm(want.z, want.z, n.z, n.z);
    iBad += quorvel::iFermat2(n.z, fermat.z) != (mpz_cmp_ui(want.z, 2) == 0);
    if (r.iBits <= 64) iBad += iIsPrime64(mpz_get_ui(n.z), 0) != r.iBPSW1;
  }
  // 4294967291 is the largest prime below 2^32, 4294967297 = 641 * 6700417.
  iBad += iIsPrime32(4294967291u) != 1;
  iBad += iIsPrime32(4294967295u) != 0;
  return iBad;
}

TEST(PrimalityThreads, EveryTestFromEightThreadsInAFreshProcess) {
  ASSERT_EQ(ulPrime16[6543], 0u) << "the table must be unbuilt when the threads start";
  const std::vector<Row> vec = vecRows();
  ASSERT_GE(vec.size(), 40u);
  constexpr int kThreads = 8;
  std::atomic<int> iWaiting{kThreads};
  std::vector<int> vecBad(kThreads, -1);
  std::vector<std::thread> vecThreads;
  for (int t = 0; t < kThreads; ++t)
    vecThreads.emplace_back([&, t] {
      // All start together, so that the first calls race for the table.
      iWaiting.fetch_sub(1);
      while (iWaiting.load() > 0) std::this_thread::yield();
      vecBad[static_cast<size_t>(t)] = iCheckRows(vec, static_cast<size_t>(t) * 5);
    });
  for (std::thread& th : vecThreads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(vecBad[static_cast<size_t>(t)], 0) << "thread " << t;
  EXPECT_EQ(ulPrime16[6543], 65537u);
  EXPECT_EQ(ulPrime16[6544], 0u);
}

}  // namespace
