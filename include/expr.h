// expr.h - the integer expression evaluator.
#ifndef QUORVEL_EXPR_H
#define QUORVEL_EXPR_H

#include <gmp.h>

// Process-wide error state: iGlobalError is 1 after a syntax or evaluation
// error of the latest evaluation; error points to the last evaluation
// error's message and is never cleared.  Not for several threads at once.
//
// The data symbol error takes the place of glibc's function error() of
// <error.h> in any program that links the evaluator: do not include
// <error.h> beside this header, nor call that function anywhere in such a
// program (the call would jump into this pointer).
extern int iGlobalError;
extern const char* error;

// Text to big integer: 0 when the whole text parsed (evaluation errors show
// in iGlobalError), 1 on a syntax error (result 0).
int iEvalExprMPZ(mpz_t mpzResult, const char* szText);

#endif
