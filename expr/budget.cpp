// expr/budget.cpp - the state of a bounded evaluation and its one test,
// made before every operation of the evaluator.  Estimates are in double:
// they need no exactness (an over-estimate only refuses earlier) and cannot
// overflow, however large the operands.
#include "expr/budget.h"

#include "expr/expr_internal.h"

const char* const szBoundedRefusal = "operation too large for a bounded evaluation";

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
    vEvalFail(r, szBoundedRefusal);
    return true;
  }
  s_budget.lfSpent += lfCost;
  return false;
}

bool bBudgetActive() { return s_budget.bActive; }
