// Tables of expression cases for the evaluator's tests: each row is a text
// with the value, return code, error flag and message it must give.
#ifndef QUORVEL_TESTS_EXPR_CASE_TABLE_H
#define QUORVEL_TESTS_EXPR_CASE_TABLE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "expr.h"
#include "tests/test_mpz.h"

struct ExprCase {
  const char* szText;
  const char* szValue;    // decimal
  int iReturn;            // of iEvalExprMPZ
  int iError;             // iGlobalError afterwards
  const char* szMessage;  // error afterwards; nullptr: left as it was
};

// The text error holds before each case, so that a case can tell whether
// the evaluation set a message.
inline const char* szUntouchedMessage() { return "(untouched)"; }

inline std::string sDecimal(const mpz_t x) { return strDecimal(x); }

inline void vCheckCase(const ExprCase& c) {
  SCOPED_TRACE(std::string("text \"") + c.szText + "\"");
  mpz_t mpzValue;
  mpz_init_set_si(mpzValue, 99);  // a syntax error must overwrite it with 0
  error = szUntouchedMessage();
  EXPECT_EQ(iEvalExprMPZ(mpzValue, c.szText), c.iReturn);
  EXPECT_EQ(sDecimal(mpzValue), c.szValue);
  EXPECT_EQ(iGlobalError, c.iError);
  EXPECT_STREQ(error, c.szMessage ? c.szMessage : szUntouchedMessage());
  mpz_clear(mpzValue);
}

template <size_t N>
void vCheckCases(const ExprCase (&cases)[N]) {
  for (const ExprCase& c : cases) vCheckCase(c);
}

#endif
