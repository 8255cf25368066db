// expr/budget_api.h - a bounded evaluation, for the record checks of gaps/
// and the evaluator's own operations: while an ExprBudgetScope lives on a
// thread, the evaluator refuses, before computing it, every operation
// whose result would exceed a size limit or whose work would overrun a
// budget for the whole evaluation.  Callers that evaluate text from outside
// (the record checks of gaps/) use it so that no such text can run for
// hours or exhaust memory; iEvalExprMPZ called without a scope keeps its
// own, far larger, limits.
#ifndef QUORVEL_EXPR_BUDGET_API_H
#define QUORVEL_EXPR_BUDGET_API_H

#include <cstdint>

namespace quorvel {

// The message of a refused operation; the refusal is the evaluator's error
// action (the operation counts as 1, iGlobalError and error are set).
extern const char* const kBoundedRefusal;

// nextprime's operand is limited to this many bits in a bounded evaluation:
// GMP's search costs about the cube of the size (0.27 s at 2048 bits, some
// 15 s at 4096).
constexpr uint64_t kBoundedNextprimeBits = 2048;

// Sets a budget on this thread for its lifetime: no result may exceed
// ullMaxBits bits, and the work of all operations together, counted in bits
// of results (superlinear operations weighted by their cost), may not exceed
// ullTotalBits.  Scopes nest: a scope restores the budget it found.
class ExprBudgetScope {
 public:
  ExprBudgetScope(uint64_t ullMaxBits, uint64_t ullTotalBits);
  ~ExprBudgetScope();
  ExprBudgetScope(const ExprBudgetScope&) = delete;
  ExprBudgetScope& operator=(const ExprBudgetScope&) = delete;

 private:
  bool bWasActive_;
  double lfMaxBits_, lfTotalBits_, lfSpent_;
};

}  // namespace quorvel

#endif
