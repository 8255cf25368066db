// bench/sieve.cpp - the table of all primes below 2^32 by the segmented
// sieve, against primesieve's generate_primes into an array when primesieve
// is installed.  Both run single-threaded in this process, and the ratio of
// their times is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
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

constexpr uint32_t kulCount = 203280221;  // pi(2^32)

// The table is the caller's and outlives the runs, as primesieve's vector
// keeps its capacity: neither side pays for first touching its output.
void BM_GenPrimesSieveAll32(benchmark::State& state) {
  std::unique_ptr<uint32_t[]> table(new uint32_t[kulCount + 2]());
  for (auto _ : state) {
    uint32_t ulN = 0, ulMax = 4294967295u;
    vGenPrimesSieve(table.get(), &ulN, &ulMax);
    benchmark::DoNotOptimize(table[ulN]);
    if (ulN != kulCount) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_GenPrimesSieveAll32)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

#ifdef QUORVEL_HAVE_PRIMESIEVE
void BM_PrimesieveGeneratePrimesAll32(benchmark::State& state) {
  primesieve::set_num_threads(1);
  std::vector<uint32_t> primes(kulCount + 2);
  primes.clear();  // keeps the touched capacity
  for (auto _ : state) {
    primes.clear();
    primesieve::generate_primes(0, 4294967295u, &primes);
    benchmark::DoNotOptimize(primes.data());
    if (primes.size() != kulCount) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_PrimesieveGeneratePrimesAll32)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#endif

// The console report, then our time over primesieve's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) lfSeconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ours = lfSeconds_.find("BM_GenPrimesSieveAll32");
    const auto theirs = lfSeconds_.find("BM_PrimesieveGeneratePrimesAll32");
    if (ours != lfSeconds_.end() && theirs != lfSeconds_.end()) {
      char szLine[128];
      std::snprintf(szLine, sizeof szLine,
                    "vGenPrimesSieve / primesieve::generate_primes, primes below 2^32: %.2f\n",
                    ours->second / theirs->second);
      GetOutputStream() << szLine;
    }
  }

 private:
  std::map<std::string, double> lfSeconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
