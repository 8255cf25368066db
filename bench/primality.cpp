// bench/primality.cpp - the cost of each primality test and of one survey
// step, as multiples of one modular exponentiation 2^(N-1) mod N of the same
// size measured in the same run, and the survey's candidates per second.
//
// For each size (64 to 4096 bits) two pools: random odd N (mostly composite,
// the survey's usual case) and primes (every stage runs to its end, the
// expensive case).  A survey step forms the verdicts the survey forms for
// each candidate: GMP's mpz_probab_prime_p(N, 13) as the reference, then
// iBPSW(N, 0), iBPSW(N, 1), Fermat 2^N mod N, iMillerRabin(N, 2),
// iLucasSelfridge, iStrongLucasSelfridge and iExtraStrongLucas(N, 3).
// mpz_probab_prime_p(N, 1) is shown as GMP's own cost for a comparison.
//
// Build with -DQUORVEL_BENCH=ON; run build/bench/bench_primality (Google
// Benchmark flags apply, e.g. --benchmark_min_time=0.1).  The table of
// ratios follows Google Benchmark's own report on standard output.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "primality.h"

namespace {

const unsigned aulSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};

// A pool of GMP integers kept for the whole run.
struct Pool {
  std::vector<mpz_t*> v;
  void add(const mpz_t n) {
    mpz_t* p = new mpz_t[1];
    mpz_init_set(*p, n);
    v.push_back(p);
  }
};

void vRandomOdd(mpz_t n, gmp_randstate_t rs, unsigned ulBits) {
  mpz_urandomb(n, rs, ulBits);
  mpz_setbit(n, ulBits - 1);
  mpz_setbit(n, 0);
}

// A random prime of ulBits bits: the odd numbers from a random start are
// sieved by the primes below 65537, and the survivors tested in turn.
void vRandomPrime(mpz_t n, gmp_randstate_t rs, unsigned ulBits) {
  const unsigned ulWidth = 8 * ulBits;  // odd offsets 2k, k < ulWidth
  iIsPrime32(3);                        // builds ulPrime16
  for (;;) {
    vRandomOdd(n, rs, ulBits);
    std::vector<bool> vbComposite(ulWidth, false);
    for (int k = 2; ulPrime16[k]; ++k) {
      const unsigned long p = ulPrime16[k];
      // n + 2j = 0 (mod p)  <=>  j = -(n mod p) / 2 (mod p)
      const unsigned long r = mpz_fdiv_ui(n, p);
      unsigned long j = r == 0 ? 0 : (r % 2 ? (p - r) / 2 : p - r / 2);
      for (; j < ulWidth; j += p) vbComposite[j] = true;
    }
    for (unsigned j = 0; j < ulWidth; ++j) {
      if (vbComposite[j]) continue;
      mpz_t m;
      mpz_init(m);
      mpz_add_ui(m, n, 2 * j);
      const bool bPrime = mpz_sizeinbase(m, 2) == ulBits && mpz_probab_prime_p(m, 1);
      if (bPrime) mpz_set(n, m);
      mpz_clear(m);
      if (bPrime) return;
    }
  }
}

// The verdicts of one survey step, in the survey's order.
int iSurveyStep(const mpz_t n, mpz_t mpzTwo, mpz_t mpzFermat) {
  int iSum = mpz_probab_prime_p(n, 13) > 0;
  iSum += iBPSW(n, 0);
  iSum += iBPSW(n, 1);
  mpz_powm(mpzFermat, mpzTwo, n, n);
  iSum += mpz_cmp_ui(mpzFermat, 2) == 0;
  iSum += iMillerRabin(n, 2);
  iSum += iLucasSelfridge(n);
  iSum += iStrongLucasSelfridge(n);
  iSum += iExtraStrongLucas(n, 3);
  return iSum;
}

using Test = std::function<int(const mpz_t)>;

// Column label and the operation measured.
std::vector<std::pair<std::string, Test>> vTests() {
  static mpz_t mpzTwo, mpzR, mpzE;
  static bool bInit = false;
  if (!bInit) {
    mpz_init_set_ui(mpzTwo, 2);
    mpz_init(mpzR);
    mpz_init(mpzE);
    bInit = true;
  }
  return {
      {"powm", [](const mpz_t n) {
         mpz_sub_ui(mpzE, n, 1);
         mpz_powm(mpzR, mpzTwo, mpzE, n);
         return static_cast<int>(mpz_cmp_ui(mpzR, 1) == 0);
       }},
      {"MR2", [](const mpz_t n) { return iMillerRabin(n, 2); }},
      {"LS", [](const mpz_t n) { return iLucasSelfridge(n); }},
      {"SLS", [](const mpz_t n) { return iStrongLucasSelfridge(n); }},
      {"XSL3", [](const mpz_t n) { return iExtraStrongLucas(n, 3); }},
      {"BPSW", [](const mpz_t n) { return iBPSW(n, 0); }},
      {"SBPSW", [](const mpz_t n) { return iBPSW(n, 1); }},
      {"MPZ1", [](const mpz_t n) { return mpz_probab_prime_p(n, 1); }},
      {"MPZ13", [](const mpz_t n) { return mpz_probab_prime_p(n, 13); }},
      {"step", [](const mpz_t n) { return iSurveyStep(n, mpzTwo, mpzR); }},
  };
}

// Keeps every run's real time per iteration (microseconds) by name.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> mTimes;
  void ReportRuns(const std::vector<Run>& vRuns) override {
    for (const Run& r : vRuns)
      if (!r.error_occurred) mTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(vRuns);
  }
};

void vRegisterPool(const std::string& szKind, unsigned ulBits, Pool* pPool) {
  for (const auto& t : vTests()) {
    const std::string szName = t.first + "/" + szKind + "/" + std::to_string(ulBits);
    const Test fn = t.second;
    benchmark::RegisterBenchmark(szName.c_str(), [pPool, fn](benchmark::State& st) {
      size_t i = 0;
      for (auto _ : st) {
        benchmark::DoNotOptimize(fn(*pPool->v[i]));
        if (++i == pPool->v.size()) i = 0;
      }
    })->Unit(benchmark::kMicrosecond);
  }
}

// Consecutive odd candidates from a start, one survey step each.
void vRegisterSurvey(const std::string& szLabel, const std::string& szStart) {
  benchmark::RegisterBenchmark(("survey/" + szLabel).c_str(), [szStart](benchmark::State& st) {
    mpz_t n, two, r;
    mpz_init_set_str(n, szStart.c_str(), 0);
    mpz_setbit(n, 0);
    mpz_init_set_ui(two, 2);
    mpz_init(r);
    for (auto _ : st) {
      benchmark::DoNotOptimize(iSurveyStep(n, two, r));
      mpz_add_ui(n, n, 2);
    }
    mpz_clear(n);
    mpz_clear(two);
    mpz_clear(r);
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed_ui(rs, 20090608);

  std::map<std::string, Pool> mPools;
  mpz_t n;
  mpz_init(n);
  for (unsigned ulBits : aulSizes) {
    Pool& odd = mPools["odd/" + std::to_string(ulBits)];
    for (int i = 0; i < 64; ++i) {
      vRandomOdd(n, rs, ulBits);
      odd.add(n);
    }
    Pool& prime = mPools["prime/" + std::to_string(ulBits)];
    for (int i = 0; i < 2; ++i) {
      vRandomPrime(n, rs, ulBits);
      prime.add(n);
    }
    vRegisterPool("odd", ulBits, &odd);
    vRegisterPool("prime", ulBits, &prime);
  }
  mpz_clear(n);
  // 10^20 + 1, 2^256 + 1 and 10^300 + 1 onward.
  vRegisterSurvey("1e20", "1" + std::string(20, '0'));
  vRegisterSurvey("2^256", "0x1" + std::string(64, '0'));
  vRegisterSurvey("1e300", "1" + std::string(300, '0'));

  Collector rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  const std::vector<std::string> vCols{"MR2", "LS", "SLS", "XSL3", "BPSW", "SBPSW",
                                       "MPZ1", "MPZ13", "step"};
  std::printf("\nCost as a multiple of one mpz_powm(2, N-1, N) of the same size\n\n");
  std::printf("| N | bits | powm (us) |");
  for (const auto& c : vCols) std::printf(" %s |", c.c_str());
  std::printf("\n|---|---:|---:|");
  for (size_t i = 0; i < vCols.size(); ++i) std::printf("---:|");
  std::printf("\n");
  for (const char* szKind : {"odd", "prime"}) {
    for (unsigned ulBits : aulSizes) {
      const std::string szSuffix = std::string("/") + szKind + "/" + std::to_string(ulBits);
      const auto it = rep.mTimes.find("powm" + szSuffix);
      if (it == rep.mTimes.end()) continue;
      std::printf("| %s | %u | %.2f |", std::string(szKind) == "odd" ? "random odd" : "prime",
                  ulBits, it->second);
      for (const auto& c : vCols) {
        const auto jt = rep.mTimes.find(c + szSuffix);
        if (jt == rep.mTimes.end())
          std::printf(" - |");
        else
          std::printf(" %.2f |", jt->second / it->second);
      }
      std::printf("\n");
    }
  }
  std::printf("\nSurvey candidates per second (consecutive odd N, one step each)\n\n");
  std::printf("| from | candidates/s | us per candidate |\n|---|---:|---:|\n");
  for (const char* szLabel : {"1e20", "2^256", "1e300"}) {
    const auto it = rep.mTimes.find(std::string("survey/") + szLabel);
    if (it != rep.mTimes.end())
      std::printf("| %s | %.0f | %.2f |\n", szLabel, 1e6 / it->second, it->second);
  }
  for (auto& p : mPools)
    for (mpz_t* z : p.second.v) {
      mpz_clear(*z);
      delete[] z;
    }
  gmp_randclear(rs);
  benchmark::Shutdown();
  return 0;
}
