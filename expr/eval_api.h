// expr/eval_api.h - what the evaluator offers the survey program (driver/)
// beyond include/expr.h: an evaluation that refuses what iEvalExprMPZ
// quietly reads as 0 and says why it failed, for bounds typed by a person.
#ifndef QUORVEL_EXPR_EVAL_API_H
#define QUORVEL_EXPR_EVAL_API_H

#include <gmp.h>

#include <string>

namespace quorvel {

// Evaluates szText as iEvalExprMPZ does, except that a malformed number literal
// ("08", "12abc", "1e20" inside an expression) is an error instead of 0.
// Returns 0 with the value in mpzResult (initialised by the caller), or 1 when
// the text is not a well-formed expression or its evaluation failed, with
// strMessage the evaluator's message (a short English text for syntax errors).
//
// Like iEvalExprMPZ it sets iGlobalError (and error after a failed
// operation) and uses the evaluator's process-wide state: one thread at a
// time.  After a syntax error mpzResult is 0; after a failed operation it
// holds the value with that operation counted as 1.  strMessage is emptied
// on success.
int iEvalExprStrict(mpz_t mpzResult, const char* szText, std::string& strMessage);

}  // namespace quorvel

#endif
