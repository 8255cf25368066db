// expr/budget.cpp - the state of a bounded evaluation, its one test, made
// before every operation of the evaluator, and the estimates of what each
// operation will cost.  Estimates are in double: they need no exactness (an
// over-estimate only refuses earlier) and cannot overflow, however large
// the operands.
#include "expr/budget_api.h"

#include <cmath>

#include "expr/expr_internal.h"

namespace quorvel {

const char* const kBoundedRefusal = "operation too large for a bounded evaluation";

namespace {

// Per thread, so that evaluations on other threads are never bounded by
// this one's scope.
struct BudgetState {
  bool bActive = false;
  double lfMaxBits = 0;
  double lfTotalBits = 0;
  double lfSpent = 0;
};
thread_local BudgetState s_budget;

// Estimates for a bounded evaluation: the size of an operation's result
// in bits, over-estimated, and its cost in bits of work.  Linear operations
// cost the size of their operands; GMP's division and square root about
// twice a product of that size, its gcd and inverse some sixteen times
// (measured at 2^25 bits: a product 0.23 s, a gcd 7.7 s).  Operands that
// the operation itself refuses (a factorial of 2^32) are left to its own
// error, so the estimate is then 0.
double lfBits(mpz_srcptr x) { return static_cast<double>(mpz_sizeinbase(x, 2)); }

// log2 |x| for x != 0.
double lfLog2Abs(mpz_srcptr x) {
  long lExp = 0;
  const double lfMantissa = std::fabs(mpz_get_d_2exp(&lExp, x));  // in [0.5, 1)
  return static_cast<double>(lExp) + std::log2(lfMantissa);
}

// log2(n!) from above by Stirling's series cut after its first term:
// ln n! <= n ln n - n + ln(2 pi n) / 2 + 1 / (12 n).
double lfFactorialBits(double n) {
  if (n < 2) return 1;
  const double lfNats = n * std::log(n) - n + 0.5 * std::log(2 * M_PI * n) + 1 / (12 * n);
  return lfNats / M_LN2 + 2;
}

}  // namespace

ExprBudgetScope::ExprBudgetScope(uint64_t ullMaxBits, uint64_t ullTotalBits)
    : bWasActive_(s_budget.bActive),
      lfMaxBits_(s_budget.lfMaxBits),
      lfTotalBits_(s_budget.lfTotalBits),
      lfSpent_(s_budget.lfSpent) {
  s_budget.bActive = true;
  s_budget.lfMaxBits = static_cast<double>(ullMaxBits);
  s_budget.lfTotalBits = static_cast<double>(ullTotalBits);
  s_budget.lfSpent = 0;
}

ExprBudgetScope::~ExprBudgetScope() {
  s_budget.bActive = bWasActive_;
  s_budget.lfMaxBits = lfMaxBits_;
  s_budget.lfTotalBits = lfTotalBits_;
  s_budget.lfSpent = lfSpent_;
}

bool bBudgetRefuses(mpz_ptr r, double lfResultBits, double lfCost) {
  if (!s_budget.bActive) return false;
  if (lfResultBits > s_budget.lfMaxBits || s_budget.lfSpent + lfCost > s_budget.lfTotalBits) {
    vEvalFail(r, kBoundedRefusal);
    return true;
  }
  s_budget.lfSpent += lfCost;
  return false;
}

bool bBudgetActive() { return s_budget.bActive; }

bool bRefusedUnary(int iOp, mpz_ptr r) {
  const double n = lfBits(r);
  const bool bWord = mpz_cmpabs_ui(r, kWordMax) <= 0;
  const double w = static_cast<double>(ulWord(r));
  const bool bIndex = mpz_sgn(r) > 0 && mpz_cmp_ui(r, 1000000000UL) <= 0;
  switch (iOp) {
    case kOpSqrt: return bBudgetRefuses(r, n, 2 * n);
    case kOpFactorial: {
      const double lfOut = bWord ? lfFactorialBits(w) : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    // n# < e^(1.01624 n) (Rosser and Schoenfeld's bound on theta(n)), so it
    // has at most 1.01624 n / ln 2 < 1.4662 n bits.
    case kOpPrimorial: {
      const double lfOut = bWord ? 1.4662 * w + 64 : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    case kOpFermat: {
      const double lfOut =
          mpz_cmp_ui(r, kWordMax) <= 0 && w <= 31 ? std::ldexp(1.0, static_cast<int>(w)) + 1 : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    case kOpMersenne: {
      const double lfOut = mpz_cmp_ui(r, kWordMax) <= 0 ? w : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    // fib(n) < phi^n, log2 phi = 0.69424...
    case kOpFibonacci: {
      const double lfOut = bIndex ? 0.6943 * w + 64 : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    case kOpRandom: {
      const double lfOut = bIndex ? w : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    // The next prime above x has at most one bit more; the search costs
    // about the cube of the size.
    case kOpNextPrime:
      if (n > static_cast<double>(kBoundedNextprimeBits)) {
        vEvalFail(r, kBoundedRefusal);
        return true;
      }
      return bBudgetRefuses(r, n + 1, n * n * n / 256 + n);
  }
  return bBudgetRefuses(r, n + 1, n);  // -, ~, popc, log2
}

bool bRefusedBinary(int iOp, mpz_ptr r, mpz_srcptr b) {
  const double na = lfBits(r);
  const double nb = lfBits(b);
  const double lfMax = na > nb ? na : nb;
  switch (iOp) {
    case kOpMultiply: return bBudgetRefuses(r, na + nb, na + nb);
    case kOpDivide: case kOpRemainder: case kOpRoot: case kOpLog:
      return bBudgetRefuses(r, na, 2 * (na + nb));
    case kOpInverse: case kOpGcd: return bBudgetRefuses(r, lfMax, 16 * (na + nb));
    case kOpLcm: return bBudgetRefuses(r, na + nb, 17 * (na + nb));
    case kOpPower: {
      // |a|^e has e log2 |a| + 1 bits or fewer; other cases (0, 1, -1,
      // negative or oversized exponents) are settled by the power rules.
      double lfOut = 0;
      if (mpz_cmpabs_ui(r, 1) > 0 && mpz_sgn(b) > 0 && mpz_cmp_ui(b, kWordMax) <= 0)
        lfOut = static_cast<double>(ulWord(b)) * lfLog2Abs(r) + 1;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
  }
  return bBudgetRefuses(r, lfMax + 1, lfMax);  // +, -, and, ior, xor, hamdist
}

bool bRefusedPowMod(mpz_ptr r, mpz_srcptr e, mpz_srcptr m) {
  // A modular power squares once per exponent bit, and GMP's squaring and
  // reduction grow like the modulus size to the power 1.5 here (1.2 us per
  // exponent bit at 2048 bits, 10 ms at 2^20): the cost is weighted so.
  const double nm = lfBits(m);
  const double lfCost = lfBits(e) * (nm + nm * std::sqrt(nm) / 512) + lfBits(r) + nm;
  return bBudgetRefuses(r, nm, lfCost);
}

bool bRefusedReduced(int iOp, mpz_ptr r, mpz_srcptr m) {
  // A reduced product and its reduction cost about three times the modulus
  // size, a reduced sum or difference its size; the final reduction of an
  // exact value twice the two sizes together.
  const double lfModBits = lfBits(m);
  switch (iOp) {
    case kOpAdd: case kOpSubtract: return bBudgetRefuses(r, lfModBits, lfModBits);
    case kOpMultiply: return bBudgetRefuses(r, lfModBits, 3 * lfModBits);
  }
  const double lfSize = lfBits(r) + lfModBits;
  return bBudgetRefuses(r, lfSize, 2 * lfSize);
}

}  // namespace quorvel
