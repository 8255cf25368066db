// The survey on several worker threads (QUORVEL_THREADS): the reading of the
// worker count; byte-identical output (time masked) to the single-threaded
// program on small intervals, at 10^20, at 10^300 and over base-2 strong
// pseudoprimes; the smallest counterexample reported when a stand-in verdict
// function plants several, found in any order; ulDmax as in one thread; and
// the ends by signal.
#include "driver_spawn.h"

#include "driver/driver.h"
#include "memstream.h"
#include "primality.h"
#include "tests/test_mpz.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace quorvel;
using qvtest::maskTime;

// The decimal text of 2^p - 1 + iDelta.
std::string szMersennePlus(unsigned p, long iDelta) {
  Z z;
  mpz_ui_pow_ui(z.z, 2, p);
  mpz_sub_ui(z.z, z.z, 1);
  if (iDelta >= 0)
    mpz_add_ui(z.z, z.z, static_cast<unsigned long>(iDelta));
  else
    mpz_sub_ui(z.z, z.z, static_cast<unsigned long>(-iDelta));
  return z.str();
}

// Tests choose the worker count themselves.
class DriverWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUORVEL_THREADS");
    unsetenv("COLUMNS");
  }
};

TEST_F(DriverWorkers, WorkerCountFromText) {
  const int iCores = iAvailableCores();
  EXPECT_GE(iCores, 1);
  struct {
    const char* szText;
    int iWorkers;
  } const kCases[] = {
      {nullptr, 1}, {"", 1}, {"1", 1}, {"0", iCores}, {"000", iCores},
      {"2", 2}, {"4", 4}, {"0016", 16}, {"1024", 1024},
      // More than the cap, however long the text.
      {"1025", 1024}, {"99999999999999999999999", 1024},
      // Not a plain decimal count: one worker.
      {"-2", 1}, {"+2", 1}, {" 2", 1}, {"2 ", 1}, {"2.5", 1}, {"1e3", 1},
      {"0x4", 1}, {"four", 1},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(iWorkerCount(c.szText), c.iWorkers) << (c.szText ? c.szText : "(unset)");
}

// ------------------------------------------------ the program, end to end --

TEST_F(DriverWorkers, SameOutputAsOneThread) {
  // M67 = 2^67 - 1 and M997 = 2^997 - 1 are composite base-2 strong
  // pseudoprimes (python3-gmpy2: is_prime(M) False, is_strong_prp(M, 2)
  // True, for p = 67 and 997); 2047 and 3277 are the two smallest.
  const std::string strM67Below = szMersennePlus(67, -27);
  const std::string strM997Below = szMersennePlus(997, -100);
  const std::vector<std::vector<std::string>> kArgs = {
      {"1000"},
      {"100", "-50", "2"},
      {"-100", "-50"},
      {"2", "2"},
      {"3", "2", "1"},           // LB odd, UF 1: the first line at offset -1
      {"1001", "3000", "2"},     // LB odd, UF even: no line at all
      {"2000", "1400", "1"},     // 2047 and 3277, a line per candidate
      {"0", "6000", "2"},
      {"0", "100000"},
      {"1e20", "20000"},
      {"1e20", "3000", "3"},
      {strM67Below, "100", "2"},  // dN mode, across M67
      {"1e300", "100"},
      {strM997Below, "120", "7"},  // across M997
  };
  for (const auto& args : kArgs) {
    auto one = qvtest::runQuorvel(args);
    ASSERT_EQ(one.iExit, 0) << args[0];
    ASSERT_NE(one.out.find("Pseudoprimes detected"), std::string::npos) << args[0];
    for (const char* szThreads : {"2", "5", "0"}) {
      auto many = qvtest::runQuorvel(args, {std::string("QUORVEL_THREADS=") + szThreads});
      EXPECT_EQ(many.iExit, 0) << args[0] << " with " << szThreads;
      EXPECT_EQ(maskTime(many.out), maskTime(one.out)) << args[0] << " with " << szThreads;
      EXPECT_EQ(maskTime(many.err), maskTime(one.err)) << args[0] << " with " << szThreads;
    }
  }
  // The pseudoprimes were there to be counted.
  auto r = qvtest::runQuorvel({strM67Below, "100"}, {"QUORVEL_THREADS=3"});
  EXPECT_NE(r.out.find("Miller-Rabin (base 2): 1\n"), std::string::npos);
  r = qvtest::runQuorvel({strM997Below, "120"}, {"QUORVEL_THREADS=3"});
  EXPECT_NE(r.out.find("Miller-Rabin (base 2): 1\n"), std::string::npos);
  r = qvtest::runQuorvel({"2000", "1400"}, {"QUORVEL_THREADS=3"});
  EXPECT_NE(r.out.find("Miller-Rabin (base 2): 2\n"), std::string::npos);
}

TEST_F(DriverWorkers, InvalidCountRunsOneThread) {
  // "2.5" is no count: the single-threaded scan, whose output is the same
  // anyway; the run must simply go through.
  auto r = qvtest::runQuorvel({"1000", "100"}, {"QUORVEL_THREADS=2.5"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_NE(r.out.find("Pix=16"), std::string::npos);
}

TEST_F(DriverWorkers, SignalEndsRunWithItsNumber) {
  struct {
    int iSignal;
    const char* szThreads;
    size_t nProgressLines;  // 0: right after start-up
  } const kCases[] = {{SIGINT, "4", 0}, {SIGTERM, "0", 0}, {SIGINT, "0", 3}, {SIGTERM, "4", 3}};
  for (const auto& c : kCases) {
    qvtest::Child child = qvtest::spawnQuorvel(
        {"1e300", "1e9"}, {std::string("QUORVEL_THREADS=") + c.szThreads});
    if (c.nProgressLines == 0) {
      qvtest::pump(&child, 30000, "\n");
      qvtest::pump(&child, 100);
    } else {
      qvtest::pump(&child, 60000, "Pix=", c.nProgressLines);
    }
    kill(child.pid, c.iSignal);
    auto tKill = std::chrono::steady_clock::now();
    auto r = qvtest::finish(&child);
    EXPECT_LT(std::chrono::steady_clock::now() - tKill, std::chrono::seconds(10));
    EXPECT_EQ(r.iSignal, 0) << c.szThreads;
    EXPECT_EQ(r.iExit, c.iSignal) << c.szThreads;
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(r.err.find("Pseudoprimes"), std::string::npos);
    EXPECT_EQ(r.err.find("pseudoprime"), std::string::npos);
  }
}

// ------------------------------------------- in process, planted verdicts --

// A disagreement planted at N: report A (a prime the extra strong test
// "rejects") or B (a composite the standard Baillie-PSW test "passes"); the
// stand-in may first stall, so that a larger planted N is found first.
struct Plant {
  const char* szN;
  char chKind;
  int iStallMs;
};
std::vector<Plant> g_plants;

void vPlantedVerdicts(Verdicts* v, const mpz_t mpzN, mpz_t mpzFermat) {
  vFormVerdicts(v, mpzN, mpzFermat);
  for (const Plant& p : g_plants) {
    if (mpz_cmp(Z(p.szN).z, mpzN) != 0) continue;
    if (p.iStallMs) std::this_thread::sleep_for(std::chrono::milliseconds(p.iStallMs));
    if (p.chKind == 'A') v->aiPass[kXSL3] = 0;
    if (p.chKind == 'B') v->aiPass[kBPSW] = 1;
  }
}

struct Streams {
  std::string out, err;
};

// The survey candidate by candidate, from the steps alone: the reference
// the scan's output is compared with.
Streams serialScan(const Interval* pIn, const char* szArg1) {
  MemStream out, err;
  mpz_t mpzN, mpzOffset, mpzFermat, mpzDisplay;
  mpz_init_set(mpzN, pIn->mpzFirst);
  mpz_init_set(mpzOffset, pIn->mpzOffset);
  mpz_init(mpzFermat);
  mpz_init(mpzDisplay);
  uint64_t ullPix = pIn->ulPix;
  Tallies t = {};
  bool bReport = false;
  while (!bReport && mpz_cmp(mpzN, pIn->mpzUB) <= 0) {
    if (mpz_fdiv_ui(mpzOffset, pIn->ulUF) == 0)
      vProgressLine(err.fp, pIn, mpzOffset, mpzDisplay, ullPix, 0);
    Verdicts v;
    pfnFormVerdicts(&v, mpzN, mpzFermat);
    ullPix += v.iReference != 0;
    bReport = iJudgeVerdicts(&v, &t, mpzN, mpzOffset, szArg1, err.fp) != kJudgedTallied;
    mpz_add_ui(mpzN, mpzN, 2);
    mpz_add_ui(mpzOffset, mpzOffset, 2);
  }
  if (!bReport) vSummary(out.fp, err.fp, pIn, mpzOffset, ullPix, &t, 0);
  mpz_clear(mpzN);
  mpz_clear(mpzOffset);
  mpz_clear(mpzFermat);
  mpz_clear(mpzDisplay);
  return {maskTime(out.text()), maskTime(err.text())};
}

Streams parallelScan(const Interval* pIn, const char* szArg1, int iWorkers, int* piStatus) {
  MemStream out, err;
  Scan scan = scanFresh(pIn, szArg1, iWorkers, out.fp, err.fp, 0);
  *piStatus = iRunScan(&scan);
  return {maskTime(out.text()), maskTime(err.text())};
}

class DriverWorkersPlanted : public DriverWorkers {
 protected:
  void TearDown() override {
    pfnFormVerdicts = vFormVerdicts;
    g_plants.clear();
  }
};

TEST_F(DriverWorkersPlanted, ReportsTheSmallestCounterexample) {
  // 10007, 10009, 20011 and 10^20 + 39 are prime, 1001 = 7*11*13,
  // 14999 = 53*283, 19999 = 7*2857, 20999 = 11*23*83 (python3-gmpy2 is_prime).
  struct {
    std::vector<const char*> args;
    std::vector<Plant> plants;
    const char* szReported;  // the N of the report
  } const kCases[] = {
      {{"1000", "21000"}, {{"10007", 'A', 0}}, "10007"},
      {{"1000", "21000", "6"}, {{"14999", 'B', 0}}, "14999"},
      // The smaller one stalls, so a worker finds the larger one first.
      {{"1000", "21000", "6"}, {{"10007", 'A', 300}, {"19999", 'B', 0}}, "10007"},
      {{"1000", "21000", "2"}, {{"20011", 'A', 0}, {"10009", 'A', 200}, {"14999", 'B', 0}},
       "10009"},
      // The first and the last candidate.
      {{"1000", "21000", "2"}, {{"1001", 'B', 0}, {"15001", 'B', 0}}, "1001"},
      {{"1000", "21000", "4"}, {{"20999", 'B', 0}}, "20999"},
      // Length mode, with the first argument in floating notation.
      {{"1e20", "1000", "2"}, {{"100000000000000000039", 'A', 0}}, "100000000000000000039"},
  };
  pfnFormVerdicts = vPlantedVerdicts;
  for (const auto& c : kCases) {
    g_plants = c.plants;
    Interval in;
    vReadInterval(&in, static_cast<int>(c.args.size()), c.args.data());
    Streams one = serialScan(&in, c.args[0]);
    ASSERT_EQ(one.out, "") << c.szReported;
    ASSERT_NE(one.err.find(std::string("\r ") + c.szReported + " = "), std::string::npos)
        << c.szReported;
    for (int iWorkers : {1, 2, 3, 8}) {
      int iStatus = -1;
      Streams many = parallelScan(&in, c.args[0], iWorkers, &iStatus);
      EXPECT_EQ(iStatus, 0) << c.szReported << " with " << iWorkers;
      EXPECT_EQ(many.out, one.out) << c.szReported << " with " << iWorkers;
      EXPECT_EQ(many.err, one.err) << c.szReported << " with " << iWorkers;
    }
    vClearInterval(&in);
  }
}

TEST_F(DriverWorkersPlanted, SummaryAndDmaxWithoutPlants) {
  // With the real verdicts the streams and the largest Selfridge |D| are
  // those of one thread.
  const char* kArgs[] = {"0", "60000", "5"};
  Interval in;
  vReadInterval(&in, 3, kArgs);
  ulDmax = 0;
  Streams one = serialScan(&in, kArgs[0]);
  const uint32_t ulDmaxOne = ulDmax;
  EXPECT_GT(ulDmaxOne, 5u);
  for (int iWorkers : {1, 2, 7}) {
    ulDmax = 0;
    int iStatus = -1;
    Streams many = parallelScan(&in, kArgs[0], iWorkers, &iStatus);
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(many.out, one.out) << iWorkers;
    EXPECT_EQ(many.err, one.err) << iWorkers;
    EXPECT_EQ(ulDmax, ulDmaxOne) << iWorkers;
  }
  vClearInterval(&in);
}

}  // namespace

namespace {

// ------------------------------------------------------- 64-bit counts --

TEST_F(DriverWorkers, CountsPass2To32InTheScanAndTheMerge) {
  // A run resumed with counts just below 2^32 (as a checkpoint of a survey
  // to 10^11 holds them) adds the counts of [0, 100000] (the published ones
  // of tests/driver_survey_test.cpp: 9592 primes; Fermat 78, Miller-Rabin
  // 16, Lucas-Selfridge 57, strong 12, extra strong 14; 1229 primes up to
  // 10^4) across 2^32, in the main thread's own scan and in the merge of the
  // workers' chunks.
  const uint64_t kNear = 0xFFFFFFF0u;
  const char* kArgs[] = {"100000"};
  Interval in;
  vReadInterval(&in, 1, kArgs);
  for (int iWorkers : {1, 4}) {
    MemStream out, err;
    Scan scan = scanFresh(&in, kArgs[0], iWorkers, out.fp, err.fp, 0);
    scan.start.ullPix = kNear + in.ulPix;
    for (uint64_t& ull : scan.start.tallies.aullCount) ull = kNear;
    scan.start.tallies.aullCount[kBPSW] = 0;
    ASSERT_EQ(iRunScan(&scan), 0);
    EXPECT_EQ(maskTime(out.text()),
              "\r LB=0   UB=100000   Pix=4294976872   T=# sec\n"
              "\n ...Pseudoprimes detected:\n"
              "\n             Fermat (base 2): 4294967358"
              "\n       Miller-Rabin (base 2): 4294967296"
              "\n             Lucas-Selfridge: 4294967337"
              "\n      Strong Lucas-Selfridge: 4294967292"
              "\n Extra Strong Lucas (base 3): 4294967294"
              "\n        Standard Baillie-PSW: 0"
              "\n          Strong Baillie-PSW: 4294967280")
        << iWorkers;
    // The progress lines carry the 64-bit Pix as well.
    EXPECT_NE(maskTime(err.text()).find("UB=10000   Pix=4294968509   T=# sec"), std::string::npos);
  }
  vClearInterval(&in);
}

}  // namespace
