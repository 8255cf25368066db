// expr/expr_internal.h - what the evaluator's files share and nobody else
// sees: the operation codes, the parse node, the function-name table, the
// four parse levels, the release of a tree, the walks over a tree, the
// operations on values, the evaluator's state and failure path, and the
// bounded evaluation's tests.
//
// The files call one another in one direction only: front.cpp (the entry
// points) uses parse.cpp, eval.cpp and state.cpp; eval.cpp uses
// eval_ops.cpp and budget.cpp; eval_ops.cpp uses budget.cpp; all of them
// fail through state.cpp, which uses nothing of the others.
#ifndef QUORVEL_EXPR_EXPR_INTERNAL_H
#define QUORVEL_EXPR_EXPR_INTERNAL_H

#include <cstdint>
#include <gmp.h>

#include <string>

#include "expr.h"

namespace quorvel {

// The operation code of a node (expr_node::op, expr_function::op), with the
// values the evaluator's design gives them (docs/expr.md); 15 and 16 are
// not used.  kOpNone ends the function table.
enum ExprOp : int {
  kOpNone = 0,
  kOpLiteral = 1,
  kOpNegate = 2,
  kOpComplement = 3,
  kOpAdd = 4,
  kOpSubtract = 5,
  kOpMultiply = 6,
  kOpDivide = 7,       // floor division
  kOpMod = 8,          // residue modulo |m|, the reduced walk below it
  kOpRemainder = 9,    // floor remainder; the modular power when lhs is a power
  kOpInverse = 10,     // modular inverse
  kOpPower = 11,
  kOpAnd = 12,
  kOpIor = 13,
  kOpXor = 14,
  kOpPopCount = 17,
  kOpHamDist = 18,
  kOpGcd = 19,
  kOpLcm = 20,
  kOpSqrt = 21,
  kOpRoot = 22,
  kOpFactorial = 23,
  kOpLog = 24,
  kOpLog2 = 25,
  kOpFermat = 26,
  kOpMersenne = 27,
  kOpFibonacci = 28,
  kOpRandom = 29,
  kOpNextPrime = 30,
  kOpPrimorial = 31,
};

// The arity code of a row of the function table.
enum ExprArity : int {
  kArityFold = 0,  // two or more arguments, folded from the left
  kArityOne = 1,
  kArityTwo = 2,
};

struct expr_node;

// Operands of a node of any code but kOpLiteral; rhs is null for the
// one-operand codes (kOpNegate, kOpComplement, kOpPopCount, kOpSqrt,
// kOpFactorial and kOpLog2 to kOpPrimorial).
struct expr_operands {
  expr_node* lhs;
  expr_node* rhs;
};

// One node of a parse tree, a malloc'd block.  A literal owns the GMP
// integer val; every other code has operands.
struct expr_node {
  int op;
  union {
    mpz_t val;
    expr_operands opnd;
  };
};

// A row of the function-name table: the name, the operation it builds and
// its arity code.  The table ends with a row whose op is kOpNone.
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

// The parse levels (parse.cpp), lowest precedence first.  Each parses from
// szText, puts the tree it built into *ppNode and returns the first position
// it did not consume.  On a syntax error it sets iGlobalError to 1 and
// returns a position inside a constant text "1" that is never the end of an
// input; the operands it could not parse stay null in the partial tree.
const char* expr(const char* szText, expr_node** ppNode);
const char* term(const char* szText, expr_node** ppNode);
const char* power(const char* szText, expr_node** ppNode);
const char* factor(const char* szText, expr_node** ppNode);

// Set for the parse of iEvalExprStrict: a literal that is no number in its
// base is then a syntax error instead of 0.
extern bool g_bStrictLiterals;
// The first syntax error of the latest parse in English, for
// iEvalExprStrict's message; the caller empties it before parsing.
extern std::string g_strSyntaxError;

// Releases a tree, partial trees included (null operands are skipped).  Works
// with its own stack, so a chain of any length is released without recursion.
void free_expr(expr_node* pNode);

// The walks (eval.cpp).  mpz_eval_expr puts the value of a tree into
// mpzResult; a failed operation counts as 1 and sets iGlobalError and error,
// and evaluation goes on.  mpz_eval_mod_expr puts the value reduced into
// 0 .. |mpzMod| - 1, sums, differences, products and powers being computed
// on reduced values.  Both abort the process on an unknown code, which only
// a corrupt tree holds.
void mpz_eval_expr(mpz_t mpzResult, const expr_node* pNode);
void mpz_eval_mod_expr(mpz_t mpzResult, const expr_node* pNode, const mpz_t mpzMod);

// Operands the operations read as a machine word: the low 32 bits of the
// magnitude, the sign ignored.
constexpr unsigned long kWordMax = 4294967295UL;  // 2^32 - 1
inline uint32_t ulWord(mpz_srcptr x) { return static_cast<uint32_t>(mpz_get_ui(x)); }

// The operations on values (eval_ops.cpp).  Each leaves the result in r,
// which holds the first (or only) operand on entry; a failed operation
// takes the error action of vEvalFail.
void vEvalUnary(int iOp, mpz_ptr r);
void vEvalBinary(int iOp, mpz_ptr r, mpz_srcptr b);
// r = r^e mod m for m > 0; false (after the error action) when e < 0 and r
// has no inverse modulo m, or when a bounded evaluation refuses the work.
bool bEvalPowMod(mpz_ptr r, mpz_srcptr e, mpz_srcptr m);

// The evaluator's state (state.cpp) besides iGlobalError and error: the
// random state of random(n), set up afresh and seeded before every
// evaluation by vSetupRandomState; iRandomStateSet tells whether it holds a
// generator that must be cleared before it is set up again.
extern gmp_randstate_t rstate;
extern int iRandomStateSet;
void vSetupRandomState();
// The error action of a failed operation: r = 1, iGlobalError 1, error
// szMessage.
void vEvalFail(mpz_ptr r, const char* szMessage);

// The bounded evaluation (budget.cpp, expr/budget_api.h).  bBudgetActive
// tells whether a budget is set on this thread.  bBudgetRefuses, called
// before an operation with the estimated size of its result and its cost in
// bits, takes the error action on r and returns true when the budget forbids
// it; otherwise it books the cost and returns false.  The bRefused*
// functions estimate an operation from its operands and ask bBudgetRefuses;
// bRefusedReduced is for the reduced walk's sums, differences and products
// (iOp) and its final reductions (any other code).  Without a budget they
// all do nothing.
bool bBudgetActive();
bool bBudgetRefuses(mpz_ptr r, double lfResultBits, double lfCost);
bool bRefusedUnary(int iOp, mpz_ptr r);
bool bRefusedBinary(int iOp, mpz_ptr r, mpz_srcptr b);
bool bRefusedPowMod(mpz_ptr r, mpz_srcptr e, mpz_srcptr m);
bool bRefusedReduced(int iOp, mpz_ptr r, mpz_srcptr m);

}  // namespace quorvel

#endif
