// Tests of the free-layout check on expressions from someone else's file:
// numbers whose evaluation would take hours or more memory than there is
// are refused by the evaluation budget and return at once (a hang would
// time the test out), while the real expression records of the sample are
// evaluated in full.
#include "gaps_test_support.h"

#include "expr.h"

#include <string>

namespace {

constexpr const char* kRefusal = "operation too large for a bounded evaluation";

int iValid(std::string sLine) { return iRecordValidExt(sLine.data()); }

// Each number is a single refused operation, which counts as 1: too small
// for a gap of 30 (the bound is about 2.2 digits).
TEST(GapExprBudget, HugeOperationsAreRefusedNotComputed) {
  for (const char* sz : {"30 4294967295!", "30 2^4294967295", "30 nextprime(2^100000)",
                         "30 4294967295#", "30 fib(1000000000)", "30 M(4294967295)",
                         "30 (3^(2^100000)) rem (2^100000-1)", "30 (2^(2^24))^(2^24)"}) {
    error = nullptr;
    EXPECT_EQ(iValid(sz), 0) << sz;
    EXPECT_EQ(iGlobalError, 1) << sz;
    EXPECT_STREQ(error, kRefusal) << sz;
  }
}

// 2000 factorials of 100000 (1.5 million bits each) overrun the work budget
// after some 90 of them (each factorial and each sum is booked); the rest
// count as 1 and the line is judged on the sum computed, which is large
// enough for the gap.
TEST(GapExprBudget, LongChainOfCostlyTermsStops) {
  std::string sLine = "30 ";
  for (int i = 0; i < 2000; ++i) sLine += "100000!+";
  sLine += "1";
  error = nullptr;
  EXPECT_EQ(iValid(sLine), 1);
  EXPECT_EQ(iGlobalError, 1);
  EXPECT_STREQ(error, kRefusal);
}

// The sample's expression records, the largest 289083 digits, are within
// the budget: evaluated without any failure.  (Bounds and digit counts as
// in gaps_records_ext_test.cpp, from mpmath and gmpy2.)
TEST(GapExprBudget, SampleExpressionRecordsAreEvaluatedWhole) {
  for (const char* sz : {"8193558 666667#/17#-6334558", "2724214 230563#/2310-44352",
                         "30 2^64+13"}) {
    EXPECT_EQ(iValid(sz), 1) << sz;
    EXPECT_EQ(iGlobalError, 0) << sz;
  }
}

// The budget ends with the check: the caller's own evaluations afterwards
// have the evaluator's usual limits.
TEST(GapExprBudget, BudgetEndsWithTheCheck) {
  EXPECT_EQ(iValid("30 4294967295!"), 0);
  mpz_t z;
  mpz_init(z);
  EXPECT_EQ(iEvalExprMPZ(z, "M(40000000)"), 0);
  EXPECT_EQ(iGlobalError, 0);
  EXPECT_EQ(mpz_sizeinbase(z, 2), 40000000u);
  mpz_clear(z);
}

}  // namespace
