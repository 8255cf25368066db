// bench/sieve.cpp - the table of all primes below 2^32 by the segmented
// sieve, against primesieve's generate_primes into an array when primesieve
// is installed.  Both run single-threaded in this process, in rounds of one
// run each, one after the other, so that each round's ratio compares the two
// under the same load of a shared machine; the rounds' ratios, their median
// and range are printed at the end.  Round 0 only warms up: the first call
// of each is slower (primesieve's vector grows once past the capacity given
// to it, our patterns are built), and it is not counted.
//
//   build/bench/bench_sieve                          five rounds
//   QUORVEL_BENCH_ROUNDS=11 build/bench/bench_sieve  eleven
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sieve.h"

#ifdef QUORVEL_HAVE_PRIMESIEVE
#include <primesieve.hpp>
#endif

namespace {

constexpr uint32_t kCount = 203280221;  // pi(2^32)
constexpr char kOurs[] = "GenPrimesSieveAll32";
constexpr char kTheirs[] = "PrimesieveGeneratePrimesAll32";

// The table is the caller's and outlives the runs, as primesieve's vector
// keeps its capacity: neither side pays for first touching its output.
uint32_t* pulTable() {
  static std::unique_ptr<uint32_t[]> s_table(new uint32_t[kCount + 2]());
  return s_table.get();
}

void BM_GenPrimesSieveAll32(benchmark::State& state) {
  uint32_t* const pulPrime = pulTable();
  for (auto _ : state) {
    uint32_t ulN = 0, ulMax = 4294967295u;
    vGenPrimesSieve(pulPrime, &ulN, &ulMax);
    benchmark::DoNotOptimize(pulPrime[ulN]);
    if (ulN != kCount) state.SkipWithError("wrong count");
  }
}

#ifdef QUORVEL_HAVE_PRIMESIEVE
std::vector<uint32_t>& vecUlPrimesieve() {
  static std::vector<uint32_t> s_vecUl = [] {
    std::vector<uint32_t> vecUl(kCount + 2);
    vecUl.clear();  // keeps the touched capacity
    return vecUl;
  }();
  return s_vecUl;
}

void BM_PrimesieveGeneratePrimesAll32(benchmark::State& state) {
  primesieve::set_num_threads(1);
  std::vector<uint32_t>& vecUl = vecUlPrimesieve();
  for (auto _ : state) {
    vecUl.clear();
    primesieve::generate_primes(0, 4294967295u, &vecUl);
    benchmark::DoNotOptimize(vecUl.data());
    if (vecUl.size() != kCount) state.SkipWithError("wrong count");
  }
}
#endif

// The console report, then our time over primesieve's for each round, and
// the median and range of those ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : benchmark::ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) lfMs_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::vector<double> vecLfRatio;
    char szLine[160];
    for (int iRound = 1;; ++iRound) {
      const auto ours = lfMs_.find(strName(kOurs, iRound));
      const auto theirs = lfMs_.find(strName(kTheirs, iRound));
      if (ours == lfMs_.end() || theirs == lfMs_.end()) break;
      vecLfRatio.push_back(ours->second / theirs->second);
      std::snprintf(szLine, sizeof szLine,
                    "round %d: vGenPrimesSieve %.0f ms, primesieve::generate_primes %.0f ms, "
                    "ratio %.2f\n",
                    iRound, ours->second, theirs->second, vecLfRatio.back());
      GetOutputStream() << szLine;
    }
    if (vecLfRatio.empty()) return;
    std::sort(vecLfRatio.begin(), vecLfRatio.end());
    const size_t nRounds = vecLfRatio.size();
    const double lfMedian =
        nRounds % 2 ? vecLfRatio[nRounds / 2]
                    : (vecLfRatio[nRounds / 2 - 1] + vecLfRatio[nRounds / 2]) / 2;
    std::snprintf(szLine, sizeof szLine,
                  "vGenPrimesSieve / primesieve::generate_primes, primes below 2^32: %.2f "
                  "(median of %zu rounds, range %.2f to %.2f)\n",
                  lfMedian, nRounds, vecLfRatio.front(), vecLfRatio.back());
    GetOutputStream() << szLine;
  }

  static std::string strName(const char* szBase, int iRound) {
    return std::string("BM_") + szBase + "/round:" + std::to_string(iRound);
  }

 private:
  std::map<std::string, double> lfMs_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* szRounds = std::getenv("QUORVEL_BENCH_ROUNDS");
  const int iRounds = szRounds != nullptr && std::atoi(szRounds) > 0 ? std::atoi(szRounds) : 5;
  for (int iRound = 0; iRound <= iRounds; ++iRound) {
    benchmark::RegisterBenchmark(RatioReporter::strName(kOurs, iRound).c_str(),
                                 BM_GenPrimesSieveAll32)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#ifdef QUORVEL_HAVE_PRIMESIEVE
    benchmark::RegisterBenchmark(RatioReporter::strName(kTheirs, iRound).c_str(),
                                 BM_PrimesieveGeneratePrimesAll32)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
