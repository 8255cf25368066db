// Tests of the bounded evaluation: what a budget refuses (before computing:
// none of the refused cases could be built in the time of a test), that
// what it allows has the value of an unbounded evaluation, that the work of
// a whole evaluation is bounded, and that a scope's budget ends with the
// scope and stays on its thread.
#include <gtest/gtest.h>

#include <cstring>
#include <gmp.h>
#include <string>
#include <thread>

#include "expr/budget_api.h"
#include "expr/expr_internal.h"

namespace {

// The budget of these tests: results up to 2^20 bits, 2^24 bits of work.
constexpr uint64_t kMax = 1ULL << 20;
constexpr uint64_t kWork = 1ULL << 24;

struct Outcome {
  std::string sValue;
  int iError;
  std::string sMessage;  // of this evaluation, empty without a failure
};

Outcome oEval(const char* szText) {
  error = nullptr;
  mpz_t z;
  mpz_init(z);
  EXPECT_EQ(iEvalExprMPZ(z, szText), 0) << szText;
  std::string sValue(mpz_sizeinbase(z, 16) + 2, '\0');
  mpz_get_str(&sValue[0], 16, z);
  sValue.resize(std::strlen(sValue.c_str()));
  Outcome o{sValue, iGlobalError, error ? error : ""};
  mpz_clear(z);
  return o;
}

Outcome oBounded(const char* szText) {
  const quorvel::ExprBudgetScope budget(kMax, kWork);
  return oEval(szText);
}

TEST(ExprBudget, RefusesOversizedResultsBeforeComputing) {
  const char* const cases[] = {
      "4294967295!", "(2^20)!", "2^4294967295", "3^(2^20)", "(2^600000)*(2^600000)",
      "4294967295#", "1000000#", "fib(1000000000)", "fib(2000000)", "M(4294967295)",
      "M(2^20+1)", "F(31)", "F(21)", "random(1000000000)", "lcm(2^600000, 3^400000)",
      "nextprime(2^2048)", "nextprime(2^100000)", "(3^(2^100000)) rem (2^100000-1)",
      "(2^(2^21))! mod 7"};
  for (const char* sz : cases) {
    const Outcome o = oBounded(sz);
    EXPECT_EQ(o.sValue, "1") << sz;
    EXPECT_EQ(o.iError, 1) << sz;
    EXPECT_EQ(o.sMessage, quorvel::kBoundedRefusal) << sz;
  }
}

// At the edges of the limits, and the operations of each kind: the values
// and error states of an unbounded evaluation.  A few fixed values from
// python3 -c 'import gmpy2; print(...)' guard the comparison itself.
TEST(ExprBudget, AllowedOperationsKeepTheirValues) {
  const char* const cases[] = {
      "1000!", "10000#", "fib(10000)", "M(2^20-1)", "F(19)", "2^(2^20-1)", "3^600000",
      "(2^500000)*(3^300000)", "nextprime(2^1000)-2^1000", "(3^(2^64)) rem (2^127-1)",
      "(3^(10^30)) mod 1000003", "gcd(2^60-1, 3^40-1)", "lcm(2^4000-1, 3^2000-1)",
      "sqrt(10^100000)", "root(3^200000, 7)", "log(10^3000, 7)", "invmod(3, 2^521-1)",
      "hamdist(2^3000, 3^2000)", "popc(3^20000)", "(-5)!", "sqrt(-4)+1", "2^64 % 0",
      "xor(-3^1000, 2^4000)", "(2^1000+1)/(2^500-1)", "random(1000)*0"};
  for (const char* sz : cases) {
    const Outcome oFree = oEval(sz);
    const Outcome oBound = oBounded(sz);
    EXPECT_EQ(oBound.sValue, oFree.sValue) << sz;
    EXPECT_EQ(oBound.iError, oFree.iError) << sz;
    EXPECT_EQ(oBound.sMessage, oFree.sMessage) << sz;
  }
  EXPECT_EQ(oBounded("nextprime(2^1000)-2^1000").sValue, "129");  // next_prime(2**1000)-2**1000 = 297
  EXPECT_EQ(oBounded("(3^(2^64)) rem (2^127-1)").sValue,
            "7cff0c8dd02923a6cb36b360f8483509");  // hex(pow(3, 2**64, 2**127-1))
  EXPECT_EQ(oBounded("(3^(10^30)) mod 1000003").sValue, "23218");  // pow(3, 10**30, 1000003) = 143896
}

// Each term is allowed on its own; together they overrun the work budget,
// and the terms after that point are refused.
TEST(ExprBudget, WorkOfOneEvaluationIsBounded) {
  std::string sChain;
  for (int i = 0; i < 64; ++i) sChain += "2^1000000+";
  sChain += "1";
  const Outcome o = oBounded(sChain.c_str());
  EXPECT_EQ(o.iError, 1);
  EXPECT_EQ(o.sMessage, quorvel::kBoundedRefusal);
  // Each evaluation under a new scope starts with the whole budget.
  EXPECT_EQ(oBounded("2^1000000+2^1000000").iError, 0);
}

TEST(ExprBudget, ScopeEndsWithItsLifetimeAndStaysOnItsThread) {
  {
    const quorvel::ExprBudgetScope outer(kMax, kWork);
    {
      const quorvel::ExprBudgetScope inner(16, 1000);
      EXPECT_EQ(oEval("2^16").sMessage, quorvel::kBoundedRefusal);
    }
    EXPECT_EQ(oEval("2^16").iError, 0);  // the outer budget again
    EXPECT_EQ(oEval("2^(2^20)").sMessage, quorvel::kBoundedRefusal);
    bool bOtherThreadBounded = true;
    std::thread t([&] { bOtherThreadBounded = quorvel::bBudgetActive(); });
    t.join();
    EXPECT_FALSE(bOtherThreadBounded);
  }
  EXPECT_FALSE(quorvel::bBudgetActive());
}

// Without a scope the evaluator keeps its own limits: results far beyond
// any budget above are still computed (cheap ones: a shift, a copy).
TEST(ExprBudget, UnboundedEvaluationUnchanged) {
  mpz_t z;
  mpz_init(z);
  EXPECT_EQ(iEvalExprMPZ(z, "M(40000000)"), 0);
  EXPECT_EQ(iGlobalError, 0);
  EXPECT_EQ(mpz_sizeinbase(z, 2), 40000000u);
  EXPECT_EQ(iEvalExprMPZ(z, "nextprime(2^2100)-2^2100"), 0);
  EXPECT_EQ(iGlobalError, 0);
  EXPECT_EQ(mpz_get_ui(z), 393u);  // gmpy2.next_prime(2**2100) - 2**2100
  mpz_clear(z);
}

}  // namespace
