// Tests of the evaluator's front end: the seed of the random state and its
// sources, fresh random numbers per call, and that repeated evaluations
// (trees, partial trees of syntax errors, the random state) hold no memory.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <string>

#include "expr/random_seam.h"
#include "tests/expr_case_table.h"

namespace {

std::time_t s_tTime = 0;
std::clock_t s_cTicks = 0;
std::time_t tFakeTime(std::time_t* pt) {
  if (pt) *pt = s_tTime;
  return s_tTime;
}
std::clock_t cFakeClock() { return s_cTicks; }

class ExprFront : public ::testing::Test {
 protected:
  void SetUp() override {
    const quorvel::ExprClockSources fake = {tFakeTime, cFakeClock};
    quorvel::vSetExprClockSources(&fake);
  }
  void TearDown() override { quorvel::vSetExprClockSources(nullptr); }

  std::string sEval(const char* szText) {
    mpz_t v;
    mpz_init(v);
    EXPECT_EQ(iEvalExprMPZ(v, szText), 0) << szText;
    std::string s = sDecimal(v);
    mpz_clear(v);
    return s;
  }
};

// Seeds from python3: (t * (c + 314159311) + 1) % 2**32.
TEST(ExprSeed, FormulaWrapsIn32Bits) {
  EXPECT_EQ(quorvel::ulRandomSeed(0, 0), 1u);
  EXPECT_EQ(quorvel::ulRandomSeed(1234567890u, 0), 1878960079u);
  EXPECT_EQ(quorvel::ulRandomSeed(1000u, 5000u), 631698393u);
  EXPECT_EQ(quorvel::ulRandomSeed(4294967295u, 4294967295u), 3980807987u);
}

// random(n) draws from GMP's 128-bit linear-congruential generator seeded
// with the formula's value for the time and tick count of the call.
TEST_F(ExprFront, RandomNumbersComeFromTheSeededGenerator) {
  s_tTime = 1234567890;
  s_cTicks = 0;
  gmp_randstate_t st;
  gmp_randinit_lc_2exp_size(st, 128);
  gmp_randseed_ui(st, 1878960079u);
  mpz_t a, b;
  mpz_inits(a, b, nullptr);
  mpz_urandomb(a, st, 200);
  mpz_urandomb(b, st, 64);
  mpz_add(a, a, b);
  EXPECT_EQ(sEval("random(200) + random(64)"), sDecimal(a));
  mpz_clears(a, b, nullptr);
  gmp_randclear(st);
}

TEST_F(ExprFront, SameSecondAndTickSameNumbers) {
  s_tTime = 1244419200;  // 2009-06-08
  s_cTicks = 37;
  const std::string s1 = sEval("random(128)");
  EXPECT_EQ(sEval("random(128)"), s1);  // the generator starts afresh
  s_cTicks = 38;
  const std::string s2 = sEval("random(128)");
  EXPECT_NE(s2, s1);
  s_tTime += 1;
  EXPECT_NE(sEval("random(128)"), s2);
  // Two draws in one evaluation differ.
  EXPECT_NE(sEval("random(128) - random(128)"), "0");
}

// GMP's allocations, counted through its memory functions: GMP passes the
// size of every block it frees or resizes.
long long s_llGmpBytes = 0;
void* pvCountedAlloc(size_t n) {
  s_llGmpBytes += static_cast<long long>(n);
  return std::malloc(n);
}
void* pvCountedRealloc(void* p, size_t nOld, size_t nNew) {
  s_llGmpBytes += static_cast<long long>(nNew) - static_cast<long long>(nOld);
  return std::realloc(p, nNew);
}
void vCountedFree(void* p, size_t n) {
  s_llGmpBytes -= static_cast<long long>(n);
  std::free(p);
}

// Many evaluations of every kind (values, evaluation errors, syntax errors
// that leave partial trees, random numbers) end with the memory they began
// with: trees are released and the random state is cleared before it is
// set up again.  GMP's blocks are counted exactly; the parser's nodes show
// in the C library's count of allocated bytes (the leak checker of the
// sanitizer build watches them too).
TEST(ExprMemory, RepeatedEvaluationsHoldNoMemory) {
  const char* texts[] = {"2^89-1",        "gcd(2^60-1, 3^40-1, 5^30-1)", "random(1000)*7",
                         "sqrt(-4)+1",    "(2^(10^30)+5) mod 1000003",    "1+(2*(3-",
                         "gcd(12,18,",    "5#!",                          "3 4",
                         "2^(2^32)",      "-(-(~(5)))",                   "invmod(2,4) rem 0"};
  void* (*pfnAlloc)(size_t);
  void* (*pfnRealloc)(void*, size_t, size_t);
  void (*pfnFree)(void*, size_t);
  mp_get_memory_functions(&pfnAlloc, &pfnRealloc, &pfnFree);
  mp_set_memory_functions(pvCountedAlloc, pvCountedRealloc, vCountedFree);
  mpz_t v;
  mpz_init(v);
  auto vRound = [&]() {
    for (const char* sz : texts) iEvalExprMPZ(v, sz);
  };
  vRound();  // the random state and v reach their working sizes
  const long long llGmpBefore = s_llGmpBytes;
  const size_t nHeapBefore = mallinfo2().uordblks;
  for (int i = 0; i < 2000; ++i) vRound();
  const long long llGmpAfter = s_llGmpBytes;
  const size_t nHeapAfter = mallinfo2().uordblks;
  mpz_clear(v);
  mp_set_memory_functions(pfnAlloc, pfnRealloc, pfnFree);
  EXPECT_EQ(llGmpAfter, llGmpBefore);
  // 24,000 evaluations of trees of up to ~20 nodes: a leak of one node per
  // evaluation would be hundreds of kilobytes.
  EXPECT_LE(nHeapAfter, nHeapBefore + 4096);
}

}  // namespace
