// expr.h - the integer expression evaluator.
#ifndef QUORVEL_EXPR_H
#define QUORVEL_EXPR_H

#include <gmp.h>

// Process-wide error state: iGlobalError is 1 after a syntax or evaluation
// error of the latest evaluation; error points to the last evaluation
// error's message and is never cleared.
extern int iGlobalError;
extern const char* error;

// Text to big integer: 0 when the whole text parsed (evaluation errors show
// in iGlobalError), 1 on a syntax error (result 0).
int iEvalExprMPZ(mpz_t mpzResult, const char* szText);

// A parse tree's node; trees are built and released inside the evaluator.
struct expr_node;

// The value of a tree into mpzResult.  A failed operation counts as 1 and
// sets iGlobalError and error; evaluation goes on.
void mpz_eval_expr(mpz_t mpzResult, const expr_node* pNode);

// The value of a tree reduced into 0 .. |mpzMod| - 1, sums, differences,
// products and powers being computed on reduced values.
void mpz_eval_mod_expr(mpz_t mpzResult, const expr_node* pNode, const mpz_t mpzMod);

#endif
