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
//              chunk of the fused battery's size (512, 128, 512 or 128
//              candidates by the size class), the fused verdicts, and the
//              reference verdict (below 2^64 exact primality,
//              iIsPrimeOdd64; above, the reference test).
// The three ways run over the same window in 7 alternating rounds (the
// machine's load then falls on all three alike); each round gives the two
// ratios, and the table after Google Benchmark's report gives each row's
// median of the rounds.  scripts/bench-survey.sh runs the program three
// times and gives the medians and ranges of the runs.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <map>
#include <string>

#include "primality.h"
#include "primality/fermat_api.h"
#include "primality/fused_api.h"
#include "primality/window_factors.h"

namespace {

enum class Way { kReference, kDefault, kFast };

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

// The fused battery's chunk by the decimal width of N (kFastChunkBySize,
// driver/fast.h).
uint32_t ulChunk(const mpz_t n) {
  const size_t nDigits = mpz_sizeinbase(n, 10);
  return nDigits < 50 ? 512 : nDigits < 200 ? 128 : nDigits < 500 ? 512 : 128;
}

// The three ways over the window, in alternating rounds, so that the
// machine's load falls on all three alike: each round's ratios, and their
// median and range, are kept for the table.
struct Ratios {
  std::vector<double> vecDefault, vecFast;
  double lfReferenceUs = 0;
};
std::map<std::string, Ratios> g_mRatios;

double lfTimeWindow(Way e, const std::string& strStart, int iWindow) {
  mpz_t n, r;
  mpz_init_set_str(n, strStart.c_str(), 0);
  mpz_setbit(n, 0);
  mpz_init(r);
  const uint32_t ulWindow = ulChunk(n);
  uint32_t ulLeft = 0;
  int iSum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < iWindow; ++i) {
    if (e == Way::kReference) {
      iSum += mpz_probab_prime_p(n, 13) > 0;
    } else if (e == Way::kDefault) {
      iSum += iDefaultStep(n, r);
    } else {
      if (ulLeft == 0) {
        quorvel::vSieveWindow(n, ulWindow);
        ulLeft = ulWindow;
      }
      --ulLeft;
      iSum += iFastStep(n, r);
    }
    mpz_add_ui(n, n, 2);
  }
  const double lf = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(iSum);
  mpz_clear(n);
  mpz_clear(r);
  return lf;
}

double lfMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t k = v.size();
  return k % 2 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
}

constexpr int kRounds = 7;

void vRegister(const std::string& strLabel, const std::string& strStart, int iWindow) {
  const std::string strName = "survey/" + strLabel;
  benchmark::RegisterBenchmark(strName.c_str(), [strLabel, strStart, iWindow](benchmark::State& st) {
    for (auto _ : st) {
      Ratios& r = g_mRatios[strLabel];
      std::vector<double> vecRef;
      for (int k = 0; k < kRounds; ++k) {
        const double lfRef = lfTimeWindow(Way::kReference, strStart, iWindow);
        const double lfDefault = lfTimeWindow(Way::kDefault, strStart, iWindow);
        const double lfFast = lfTimeWindow(Way::kFast, strStart, iWindow);
        vecRef.push_back(lfRef / iWindow);
        r.vecDefault.push_back(lfDefault / lfRef);
        r.vecFast.push_back(lfFast / lfRef);
      }
      r.lfReferenceUs = lfMedian(vecRef);
      st.counters["default/ref"] = lfMedian(r.vecDefault);
      st.counters["fast/ref"] = lfMedian(r.vecFast);
    }
  })->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {  benchmark::Initialize(&argc, argv);
  {
    // Builds the small-prime table and the screens' tables before any timing.
    mpz_t n;
    mpz_init_set_str(n, "340282366920938463463374607431768211581", 10);  // 2^128 + 125, a multiple of 3
    iIsPrime32(3);
    iMillerRabin(n, 2);
    iLucasSelfridge(n);
    iExtraStrongLucas(n, 3);
    mpz_clear(n);
  }
  const struct {
    const char* szLabel;
    std::string strStart;
    int iWindow;
  } aRows[] = {{"1e9", "1" + std::string(9, '0'), 20000},
               {"1e20", "1" + std::string(20, '0'), 5000},
               {"2^256", "0x1" + std::string(64, '0'), 1000},
               {"1e300", "1" + std::string(300, '0'), 300},
               {"2^2048", "0x1" + std::string(512, '0'), 100}};
  for (const auto& row : aRows) vRegister(row.szLabel, row.strStart, row.iWindow);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n| from | window | rounds | reference (us) | default / reference | fast / reference |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const auto& row : aRows) {
    const auto it = g_mRatios.find(row.szLabel);
    if (it == g_mRatios.end()) continue;
    const Ratios& r = it->second;
    std::printf("| %s | %d | %d | %.3f | %.2f | %.2f |\n", row.szLabel, row.iWindow, kRounds,
                r.lfReferenceUs, lfMedian(r.vecDefault), lfMedian(r.vecFast));
  }
  benchmark::Shutdown();
  return 0;
}
