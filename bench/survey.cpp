// bench/survey.cpp - the survey step on one core, default and fused
// (--fast), as multiples of the reference test alone on the same
// candidates, in one run.
//
// Each row walks a fixed window of consecutive odd N from 10^9 + 1,
// 10^20 + 1, 2^256 + 1, 10^300 + 1 and 2^2048 + 1, three ways:
//   reference  mpz_probab_prime_p(N, 13) alone;
//   default    the reference and the seven verdicts, each by its own call,
//              as driver/battery.cpp forms them;
//   fast       what driver/fused_battery.cpp does: the window sieve per
//              chunk of the survey's size (512, 32, 4 or 1 candidates by the
//              size class), the fused verdicts, and the reference verdict
//              (below 2^64 exact primality, iIsPrimeOdd64; above, the
//              reference test).
// The table after Google Benchmark's report gives default / reference and
// fast / reference.  scripts/bench-survey.sh runs it three times and gives
// the medians and ranges.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <map>
#include <string>

#include "primality.h"
#include "primality/fermat_api.h"
#include "primality/fused_api.h"
#include "primality/window_factors.h"

namespace {

enum class Way { kReference, kDefault, kFast };

const char* szWay(Way e) {
  return e == Way::kReference ? "reference" : e == Way::kDefault ? "default" : "fast";
}

int iDefaultStep(const mpz_t n, mpz_t r) {
  int iSum = mpz_probab_prime_p(n, 13) > 0;
  iSum += iBPSW(n, 0);
  iSum += iBPSW(n, 1);
  iSum += quorvel::iFermat2(n, r);
  iSum += iMillerRabin(n, 2);
  iSum += iLucasSelfridge(n);
  iSum += iStrongLucasSelfridge(n);
  iSum += iExtraStrongLucas(n, 3);
  return iSum;
}

int iFastStep(const mpz_t n, mpz_t r) {
  quorvel::iLoadWindowFactors(n);
  quorvel::FusedVerdicts f;
  quorvel::vFusedVerdicts(n, &f, r);
  int iSum = mpz_size(n) == 1 ? quorvel::iIsPrimeOdd64(n) : mpz_probab_prime_p(n, 13) > 0;
  return iSum + f.iFermat2 + f.iMR2 + f.iLS + f.iSLS + f.iXSL3 + f.iBPSW + f.iSBPSW;
}

// The survey's chunk by the decimal width of N (driver/scan.cpp).
uint32_t ulChunk(const mpz_t n) {
  const size_t nDigits = mpz_sizeinbase(n, 10);
  return nDigits < 50 ? 512 : nDigits < 200 ? 32 : nDigits < 500 ? 4 : 1;
}

void vRegister(const std::string& strLabel, const std::string& strStart, int iWindow) {
  for (Way e : {Way::kReference, Way::kDefault, Way::kFast}) {
    const std::string strName = strLabel + "/" + szWay(e);
    benchmark::RegisterBenchmark(strName.c_str(), [strStart, e](benchmark::State& st) {
      mpz_t n, r;
      mpz_init_set_str(n, strStart.c_str(), 0);
      mpz_setbit(n, 0);
      mpz_init(r);
      const uint32_t ulWindow = ulChunk(n);
      uint32_t ulLeft = 0;
      for (auto _ : st) {
        int iSum;
        if (e == Way::kReference) {
          iSum = mpz_probab_prime_p(n, 13) > 0;
        } else if (e == Way::kDefault) {
          iSum = iDefaultStep(n, r);
        } else {
          if (ulLeft == 0) {
            quorvel::vSieveWindow(n, ulWindow);
            ulLeft = ulWindow;
          }
          --ulLeft;
          iSum = iFastStep(n, r);
        }
        benchmark::DoNotOptimize(iSum);
        mpz_add_ui(n, n, 2);
      }
      mpz_clear(n);
      mpz_clear(r);
    })->Unit(benchmark::kMicrosecond)->Iterations(iWindow);
  }
}

class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> mTimes;
  void ReportRuns(const std::vector<Run>& vRuns) override {
    for (const Run& r : vRuns)
      if (!r.error_occurred) mTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(vRuns);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  iIsPrime32(3);  // builds the small-prime table before any timing
  const struct {
    const char* szLabel;
    std::string strStart;
    int iWindow;
  } aRows[] = {{"1e9", "1" + std::string(9, '0'), 100000},
               {"1e20", "1" + std::string(20, '0'), 20000},
               {"2^256", "0x1" + std::string(64, '0'), 4000},
               {"1e300", "1" + std::string(300, '0'), 1000},
               {"2^2048", "0x1" + std::string(512, '0'), 300}};
  for (const auto& row : aRows) vRegister(row.szLabel, row.strStart, row.iWindow);
  Collector rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n| from | window | reference (us) | default / reference | fast / reference |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (const auto& row : aRows) {
    const std::string s = row.szLabel;
    const double lfRef = rep.mTimes[s + "/reference"];
    if (lfRef <= 0) continue;
    std::printf("| %s | %d | %.3f | %.2f | %.2f |\n", row.szLabel, row.iWindow, lfRef,
                rep.mTimes[s + "/default"] / lfRef, rep.mTimes[s + "/fast"] / lfRef);
  }
  benchmark::Shutdown();
  return 0;
}
