// bench/primality.cpp - the cost of each primality test and of the battery,
// as multiples of one modular exponentiation 2^(N-1) mod N of the same size
// measured in the same run, and the survey step as a multiple of the
// reference test alone on the same candidates.
//
// For each size (64 to 4096 bits) two pools: random odd N (mostly composite,
// the survey's usual case) and primes (every stage runs to its end, the
// expensive case).  "battery" forms the seven verdicts the survey forms for
// each candidate (iBPSW(N, 0), iBPSW(N, 1), the Fermat verdict
// 2^N mod N = 2, iMillerRabin(N, 2), iLucasSelfridge, iStrongLucasSelfridge
// and iExtraStrongLucas(N, 3)); "battery before" the same with the trial
// division, strong test and Fermat exponentiation the library had before
// its small-factor screens (ulPrmDivReference, iMillerRabinReference,
// mpz_powm; the Lucas tests as now).  mpz_probab_prime_p(N, 1) is shown as
// GMP's own cost for a comparison.
//
// The Lucas tests run as the library runs them: screened modulo N's small
// prime factors, then the V ladders.  The columns marked "plain" run the
// same tests with the plain right-to-left ladders of lucas_reference.cpp
// (kLadderPlain), the reference they replaced.  GMP's own strong Lucas test
// is internal to mpz_probab_prime_p; its cost is taken as
// mpz_probab_prime_p(N, 1) on the primes less mpz_probab_prime_p(C, 1) on
// products C of two primes of half the size: both run the same trial
// division (no factor below the bound) and one Miller-Rabin test to base 2,
// and only the primes go on to the strong Lucas test.
//
// The survey rows walk fixed windows of consecutive odd numbers from
// 10^9 + 1, 10^20 + 1, 2^128 + 1, 2^256 + 1, 10^300 + 1 and 2^2048 + 1: the
// reference test mpz_probab_prime_p(N, 13) alone, and followed by the
// battery now, before, and on the plain reference throughout, all over the
// same candidates; the table gives each as a multiple of the reference
// alone.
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
#include "primality/fermat_api.h"
#include "primality/ladder_seam.h"

namespace {

using quorvel::Ladder;
using quorvel::kLadderPlain;
using quorvel::kLadderV;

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

// A product of two random primes of half the size, exactly ulBits bits: each
// factor has its two top bits set, so the product is at least 2^(ulBits-1).
void vRandomSemiprime(mpz_t n, gmp_randstate_t rs, unsigned ulBits) {
  mpz_t p, q;
  mpz_init(p);
  mpz_init(q);
  do {
    vRandomOdd(p, rs, ulBits / 2);
    mpz_setbit(p, ulBits / 2 - 2);
    mpz_nextprime(p, p);
    vRandomOdd(q, rs, ulBits - ulBits / 2);
    mpz_setbit(q, ulBits - ulBits / 2 - 2);
    mpz_nextprime(q, q);
    mpz_mul(n, p, q);
  } while (mpz_sizeinbase(n, 2) != ulBits);
  mpz_clear(p);
  mpz_clear(q);
}

// The battery of one survey step as the survey forms it now: each verdict
// by its own call, in the survey's order.
int iBattery(const mpz_t n, mpz_t mpzFermat) {
  int iSum = iBPSW(n, 0);
  iSum += iBPSW(n, 1);
  iSum += quorvel::iFermat2(n, mpzFermat);
  iSum += iMillerRabin(n, 2);
  iSum += iLucasSelfridge(n);
  iSum += iStrongLucasSelfridge(n);
  iSum += iExtraStrongLucas(n, 3);
  return iSum;
}

// Baillie-PSW as it ran before the small-factor screens of the trial
// division and the strong test: GMP's divisibility test per divisor and
// mpz_powm, then the Lucas test on the ladder chosen.
int iPreviousBPSW(const mpz_t n, int iStrong, Ladder eLadder) {
  if (mpz_cmp_ui(n, 2) < 0) return 0;
  if (mpz_cmp_ui(n, 2) == 0) return 1;
  if (mpz_even_p(n)) return 0;
  const uint32_t ulDiv = quorvel::ulPrmDivReference(n, 1000);
  if (ulDiv == 1) return 1;
  if (ulDiv >= 2) return 0;
  if (!quorvel::iMillerRabinReference(n, 2)) return 0;
  return iStrong ? quorvel::iStrongLucasSelfridgeBy(n, eLadder)
                 : quorvel::iLucasSelfridgeBy(n, eLadder);
}

// The battery before this step of the work: the reference trial division
// and strong test, the Fermat verdict by mpz_powm, and the Lucas tests on
// the ladder chosen (kLadderV: the previous battery, whose Lucas tests were
// screened and on the V ladders already; kLadderPlain: the plain reference
// throughout).
int iPreviousBattery(const mpz_t n, mpz_t mpzFermat, const mpz_t mpzTwo, Ladder eLadder) {
  int iSum = iPreviousBPSW(n, 0, eLadder);
  iSum += iPreviousBPSW(n, 1, eLadder);
  mpz_powm(mpzFermat, mpzTwo, n, n);
  iSum += mpz_cmp_ui(mpzFermat, 2) == 0;
  iSum += quorvel::iMillerRabinReference(n, 2);
  iSum += quorvel::iLucasSelfridgeBy(n, eLadder);
  iSum += quorvel::iStrongLucasSelfridgeBy(n, eLadder);
  iSum += quorvel::iExtraStrongLucasBy(n, 3, eLadder);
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
      {"LS plain", [](const mpz_t n) { return quorvel::iLucasSelfridgeBy(n, kLadderPlain); }},
      {"SLS plain", [](const mpz_t n) { return quorvel::iStrongLucasSelfridgeBy(n, kLadderPlain); }},
      {"XSL3 plain", [](const mpz_t n) { return quorvel::iExtraStrongLucasBy(n, 3, kLadderPlain); }},
      {"BPSW", [](const mpz_t n) { return iBPSW(n, 0); }},
      {"SBPSW", [](const mpz_t n) { return iBPSW(n, 1); }},
      {"MPZ1", [](const mpz_t n) { return mpz_probab_prime_p(n, 1); }},
      {"MPZ13", [](const mpz_t n) { return mpz_probab_prime_p(n, 13); }},
      {"battery", [](const mpz_t n) { return iBattery(n, mpzR); }},
      {"battery before", [](const mpz_t n) { return iPreviousBattery(n, mpzR, mpzTwo, kLadderV); }},
  };
}

// Keeps every run's real time per iteration (microseconds) by name.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> mTimes;
  void ReportRuns(const std::vector<Run>& vRuns) override {
    for (const Run& r : vRuns)
      if (!r.error_occurred) mTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(vRuns);
  }
};

void vRegisterPool(const std::string& strKind, unsigned ulBits, Pool* pPool,
                   const std::string& strOnly = "") {
  for (const auto& t : vTests()) {
    if (!strOnly.empty() && t.first != strOnly) continue;
    const std::string szName = t.first + "/" + strKind + "/" + std::to_string(ulBits);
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

// The ways a survey row is timed: the reference test alone, and the
// reference test followed by the battery now, before, and on the plain
// reference throughout.
enum class Step { kReference, kNow, kBefore, kPlain };

const char* szStepName(Step e) {
  switch (e) {
    case Step::kReference: return "reference";
    case Step::kNow: return "step";
    case Step::kBefore: return "step before";
    case Step::kPlain: return "step plain";
  }
  return "";
}

// iWindow consecutive odd candidates from a start, one step each: a fixed
// number of iterations, so that every way walks the same window.
void vRegisterSurvey(const std::string& strLabel, const std::string& strStart, int iWindow) {
  for (Step e : {Step::kReference, Step::kNow, Step::kBefore, Step::kPlain}) {
    const std::string strName = "survey/" + strLabel + "/" + szStepName(e);
    benchmark::RegisterBenchmark(strName.c_str(), [strStart, e](benchmark::State& st) {
      mpz_t n, two, r;
      mpz_init_set_str(n, strStart.c_str(), 0);
      mpz_setbit(n, 0);
      mpz_init_set_ui(two, 2);
      mpz_init(r);
      for (auto _ : st) {
        int iSum = mpz_probab_prime_p(n, 13) > 0;
        if (e == Step::kNow) iSum += iBattery(n, r);
        if (e == Step::kBefore) iSum += iPreviousBattery(n, r, two, kLadderV);
        if (e == Step::kPlain) iSum += iPreviousBattery(n, r, two, kLadderPlain);
        benchmark::DoNotOptimize(iSum);
        mpz_add_ui(n, n, 2);
      }
      mpz_clear(n);
      mpz_clear(two);
      mpz_clear(r);
    })->Unit(benchmark::kMicrosecond)->Iterations(iWindow);
  }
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
    Pool& semi = mPools["semiprime/" + std::to_string(ulBits)];
    for (int i = 0; i < 2; ++i) {
      vRandomSemiprime(n, rs, ulBits);
      semi.add(n);
    }
    vRegisterPool("odd", ulBits, &odd);
    vRegisterPool("prime", ulBits, &prime);
    vRegisterPool("semiprime", ulBits, &semi, "MPZ1");
  }
  mpz_clear(n);
  // Windows of consecutive odd N from 10^9 + 1, 10^20 + 1, 2^128 + 1,
  // 2^256 + 1, 10^300 + 1 and 2^2048 + 1.
  const struct {
    const char* szLabel;
    std::string strStart;
    int iWindow;
  } aSurveys[] = {{"1e9", "1" + std::string(9, '0'), 100000},
                  {"1e20", "1" + std::string(20, '0'), 20000},
                  {"2^128", "0x1" + std::string(32, '0'), 10000},
                  {"2^256", "0x1" + std::string(64, '0'), 4000},
                  {"1e300", "1" + std::string(300, '0'), 1000},
                  {"2^2048", "0x1" + std::string(512, '0'), 300}};
  for (const auto& sv : aSurveys) vRegisterSurvey(sv.szLabel, sv.strStart, sv.iWindow);

  Collector rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  const std::vector<std::string> vCols{"MR2",       "LS",        "SLS",        "XSL3",
                                       "LS plain",  "SLS plain", "XSL3 plain", "BPSW",
                                       "SBPSW",     "MPZ1",      "MPZ13",      "battery",
                                       "battery before"};
  auto pfTime = [&rep](const std::string& szName) {
    const auto it = rep.mTimes.find(szName);
    return it == rep.mTimes.end() ? -1.0 : it->second;
  };
  std::printf("\nCost as a multiple of one mpz_powm(2, N-1, N) of the same size\n\n");
  std::printf("| N | bits | powm (us) |");
  for (const auto& c : vCols) std::printf(" %s |", c.c_str());
  std::printf("\n|---|---:|---:|");
  for (size_t i = 0; i < vCols.size(); ++i) std::printf("---:|");
  std::printf("\n");
  for (const char* strKind : {"odd", "prime"}) {
    for (unsigned ulBits : aulSizes) {
      const std::string strSuffix = std::string("/") + strKind + "/" + std::to_string(ulBits);
      const double lfPowm = pfTime("powm" + strSuffix);
      if (lfPowm <= 0) continue;
      std::printf("| %s | %u | %.2f |", std::string(strKind) == "odd" ? "random odd" : "prime",
                  ulBits, lfPowm);
      for (const auto& c : vCols) {
        const double lf = pfTime(c + strSuffix);
        if (lf < 0)
          std::printf(" - |");
        else
          std::printf(" %.2f |", lf / lfPowm);
      }
      std::printf("\n");
    }
  }

  // The Lucas tests on primes against GMP's strong Lucas test.
  std::printf("\nLucas tests on primes, in mpz_powm(2, N-1, N) of the same size\n\n");
  std::printf("| bits | LS | SLS | XSL3 | LS plain | SLS plain | XSL3 plain | GMP strong Lucas |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (unsigned ulBits : aulSizes) {
    const std::string strBits = std::to_string(ulBits);
    const double lfPowm = pfTime("powm/prime/" + strBits);
    if (lfPowm <= 0) continue;
    std::printf("| %u |", ulBits);
    for (const char* szTest : {"LS", "SLS", "XSL3", "LS plain", "SLS plain", "XSL3 plain"}) {
      const double lf = pfTime(std::string(szTest) + "/prime/" + strBits);
      std::printf(lf < 0 ? " - |" : " %.2f |", lf / lfPowm);
    }
    const double lfPrime = pfTime("MPZ1/prime/" + strBits);
    const double lfSemi = pfTime("MPZ1/semiprime/" + strBits);
    if (lfPrime < 0 || lfSemi < 0)
      std::printf(" - |\n");
    else
      std::printf(" %.2f |\n", (lfPrime - lfSemi) / lfPowm);
  }

  std::printf("\nSurvey step per candidate (consecutive odd N): the reference test"
              " mpz_probab_prime_p(N, 13) and the battery, as a multiple of the reference"
              " test alone on the same candidates\n\n");
  std::printf("| from | window | reference (us) | step / reference | before / reference |"
              " plain / reference | speed-up over before | candidates/s |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& sv : aSurveys) {
    const std::string strRow = std::string("survey/") + sv.szLabel + "/";
    const double lfRef = pfTime(strRow + "reference");
    const double lfNow = pfTime(strRow + "step");
    const double lfBefore = pfTime(strRow + "step before");
    const double lfPlain = pfTime(strRow + "step plain");
    if (lfRef <= 0 || lfNow <= 0) continue;
    std::printf("| %s | %d | %.3f | %.2f |", sv.szLabel, sv.iWindow, lfRef, lfNow / lfRef);
    std::printf(lfBefore < 0 ? " - |" : " %.2f |", lfBefore / lfRef);
    std::printf(lfPlain < 0 ? " - |" : " %.2f |", lfPlain / lfRef);
    std::printf(lfBefore < 0 ? " - |" : " %.2f |", lfBefore / lfNow);
    std::printf(" %.0f |\n", 1e6 / lfNow);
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
