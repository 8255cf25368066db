// bench/start.cpp - the first power of ten at or above a bound, the step
// that starts the scan's decades: ulPowerOfTenAtLeast against climbing to
// it by multiplications by ten, at 10^4, 10^5 and 10^6 digits.  Read the
// ratios within one run: ten times the digits costs about ten times the
// time (a little more: GMP's power is n log n) for ulPowerOfTenAtLeast, a
// hundred times for the climb.
//
//   build/bench/bench_start
#include <benchmark/benchmark.h>

#include <gmp.h>

#include "driver/driver.h"

namespace {

// 10^digits - 1, the worst case for both: the answer is one power above.
void vBound(mpz_t x, long lDigits) {
  mpz_ui_pow_ui(x, 10, static_cast<unsigned long>(lDigits));
  mpz_sub_ui(x, x, 1);
}

void BM_PowerOfTenAtLeast(benchmark::State& state) {
  mpz_t x, p;
  mpz_init(x);
  mpz_init(p);
  vBound(x, state.range(0));
  for (auto _ : state) quorvel::ulPowerOfTenAtLeast(p, x);
  mpz_clear(x);
  mpz_clear(p);
}
BENCHMARK(BM_PowerOfTenAtLeast)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void BM_ClimbByTens(benchmark::State& state) {
  mpz_t x, p;
  mpz_init(x);
  mpz_init(p);
  vBound(x, state.range(0));
  for (auto _ : state) {
    mpz_set_ui(p, 1);
    while (mpz_cmp(p, x) < 0) mpz_mul_ui(p, p, 10);
  }
  mpz_clear(x);
  mpz_clear(p);
}
BENCHMARK(BM_ClimbByTens)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
