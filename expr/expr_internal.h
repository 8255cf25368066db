// expr/expr_internal.h - what the evaluator's files share and nobody else
// sees: the parse node, the function-name table, the four parse levels, the
// release of a tree, the test of a bounded evaluation, the random state and
// the clock sources of its seed.
#ifndef QUORVEL_EXPR_EXPR_INTERNAL_H
#define QUORVEL_EXPR_EXPR_INTERNAL_H

#include <cstdint>
#include <ctime>
#include <gmp.h>

#include <string>

#include "expr.h"

// Operands of a node of any code but 1; rhs is null for the one-operand
// codes (2, 3, 17, 21, 23, 25 to 31).
struct expr_operands {
  expr_node* lhs;
  expr_node* rhs;
};

// One node of a parse tree, a malloc'd block.  A literal (op 1) owns the GMP
// integer val; every other code has operands.
struct expr_node {
  int op;
  union {
    mpz_t val;
    expr_operands opnd;
  };
};

// A row of the function-name table: the name, the operation it builds and
// its arity code (1: one argument, 2: two, 0: two or more folded from the
// left).  The table ends with a row whose op is 0.
struct expr_function {
  const char* name;
  int op;
  int arity;
};
extern const expr_function fns[];

// Parentheses, function calls and the right sides of "^" nest the parser's
// recursion; text nested deeper than this is a syntax error, so that no
// outside text can exhaust the stack.  Chains at one level ("1+1+...",
// "gcd(1,1,...)", "0!!!...") are built by loops and are not limited.
constexpr int kExprMaxNesting = 1000;

// The parse levels, lowest precedence first.  Each parses from szText, puts
// the tree it built into *ppNode and returns the first position it did not
// consume.  On a syntax error it sets iGlobalError to 1 and returns a
// position inside a constant text "1" that is never the end of an input;
// the operands it could not parse stay null in the partial tree.
const char* expr(const char* szText, expr_node** ppNode);
const char* term(const char* szText, expr_node** ppNode);
const char* power(const char* szText, expr_node** ppNode);
const char* factor(const char* szText, expr_node** ppNode);

namespace quorvel {
// Set for the parse of iEvalExprStrict: a literal that is no number in its
// base is then a syntax error instead of 0.
extern bool g_bStrictLiterals;
// The first syntax error of the latest parse in English, for
// iEvalExprStrict's message; the caller empties it before parsing.
extern std::string g_strSyntaxError;
}  // namespace quorvel

// Releases a tree, partial trees included (null operands are skipped).  Works
// with its own stack, so a chain of any length is released without recursion.
void free_expr(expr_node* pNode);

// The operations of the evaluator on values.  Each leaves the result in r,
// which holds the first (or only) operand on entry; a failed operation
// takes the error action of vEvalFail.
void vEvalFail(mpz_ptr r, const char* szMessage);  // r = 1, flag and message set
void vEvalUnary(int iOp, mpz_ptr r);
void vEvalBinary(int iOp, mpz_ptr r, mpz_srcptr b);
// r = r^e mod m for m > 0; false (after the error action) when e < 0 and r
// has no inverse modulo m, or when a bounded evaluation refuses the work.
bool bEvalPowMod(mpz_ptr r, mpz_srcptr e, mpz_srcptr m);

// A bounded evaluation (expr/budget.h).  bBudgetActive tells whether a
// budget is set on this thread.  bBudgetRefuses, called before an operation
// with the estimated size of its result and its cost in bits, takes the
// error action on r and returns true when the budget forbids it; otherwise
// it books the cost and returns false.  Without a budget it does nothing.
bool bBudgetActive();
bool bBudgetRefuses(mpz_ptr r, double lfResultBits, double lfCost);

// The random state of random(n): set up afresh and seeded before every
// evaluation by vSetupRandomState; iRandomStateSet tells whether it holds a
// generator that must be cleared before it is set up again.
extern gmp_randstate_t rstate;
extern int iRandomStateSet;
void vSetupRandomState();

// The seed t * (c + 314159311) + 1 in 32-bit unsigned arithmetic, from the
// calendar time t in seconds and the processor time c in clock ticks.
uint32_t ulRandomSeed(uint32_t ulTime, uint32_t ulTicks);

// Test seam: the sources of t and c.  A null table restores the C library's
// time and clock.
struct ExprClockSources {
  std::time_t (*pfnTime)(std::time_t*);
  std::clock_t (*pfnClock)();
};
void vSetExprClockSources(const ExprClockSources* pSources);

#endif
