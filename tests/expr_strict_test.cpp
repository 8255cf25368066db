// Tests of the strict evaluation (expr/eval_api.h): the values of
// well-formed texts, malformed literals and other syntax errors refused with
// their messages, failed operations reported, and the plain evaluator left
// as it was around strict calls.
#include <gtest/gtest.h>

#include <string>

#include "expr.h"

#include "expr/eval_api.h"
#include "tests/expr_case_table.h"

namespace {

struct StrictCase {
  const char* szText;
  const char* szValue;    // decimal, after a return of 0 or a failed operation
  const char* szMessage;  // nullptr: returns 0
};

void vCheckStrict(const StrictCase& c) {
  SCOPED_TRACE(std::string("text \"") + c.szText + "\"");
  mpz_t mpzValue;
  mpz_init_set_si(mpzValue, 99);
  std::string strMessage = "(untouched)";
  const int iResult = quorvel::iEvalExprStrict(mpzValue, c.szText, strMessage);
  EXPECT_EQ(iResult, c.szMessage ? 1 : 0);
  EXPECT_EQ(strMessage, c.szMessage ? c.szMessage : "");
  EXPECT_EQ(iGlobalError, c.szMessage ? 1 : 0);
  EXPECT_EQ(sDecimal(mpzValue), c.szValue);
  mpz_clear(mpzValue);
}

// Values from tests/data/gen_expr_strict.py (gmpy2).
TEST(ExprStrict, WellFormedTextsKeepTheirValues) {
  const StrictCase cases[] = {
      {"2^64", "18446744073709551616", nullptr},
      {"10^6", "1000000", nullptr},
      {"0x1F + 017 + 0b101", "51", nullptr},
      {"nextprime(2^64)", "18446744073709551629", nullptr},
      {"(2^89-1) mod 1000003", "793582", nullptr},
      {"7 mod 3 + 30#", "6469693231", nullptr},
      {"-2^2", "-4", nullptr},
      {" \t2**6\n", "64", nullptr},
      // Decimal floating literals whose value is an integer.
      {"1e3+1", "1001", nullptr},
      {"2*1e6", "2000000", nullptr},
      {"1e20", "100000000000000000000", nullptr},
      {"2^64 + 1e6", "18446744073710551616", nullptr},
      {"1.5e3 - 250e-1", "1475", nullptr},
      {"10.0 + 0.0 + 0e-7 + 1.e2", "110", nullptr},
      {"-1.25E2", "-125", nullptr},
      {"0x1e3", "483", nullptr},  // hexadecimal, not floating
  };
  for (const StrictCase& c : cases) vCheckStrict(c);
}

TEST(ExprStrict, MalformedLiteralsAreErrors) {
  const StrictCase cases[] = {
      {"08", "0", "malformed number `08'"},
      {"12abc", "0", "malformed number `12abc'"},
      {"1e", "0", "malformed number `1e'"},
      {"1e3x", "0", "malformed number `1e3x'"},
      {"1.5.3", "0", "malformed number `1.5.3'"},
      {"gcd(12, 0b102)", "0", "malformed number `0b102'"},
      {"0x", "0", "malformed number `0x'"},  // GMP alone reads 0
      {"0B + 1", "0", "malformed number `0B'"},
      {"0xg", "0", "malformed number `0xg'"},
      {"7mod3", "0", "malformed number `7mod3'"},  // the word needs a blank
      {"(((09)))", "0", "malformed number `09'"},
  };
  for (const StrictCase& c : cases) vCheckStrict(c);
}

// A floating literal that is not an integer stays an error; a text with a
// byte outside ASCII is refused, at either end too (the plain evaluation
// drops those with the blanks).
TEST(ExprStrict, NonIntegersAndBytesOutsideAsciiAreErrors) {
  const StrictCase cases[] = {
      {"1.5", "0", "`1.5' is not an integer"},
      {"2^64+1e-3", "0", "`1e-3' is not an integer"},
      {"2.5e-1*4", "0", "`2.5e-1' is not an integer"},
      {"\xe2\x88\x92" "100", "0", "a character outside ASCII (byte 0xe2 at 1)"},
      {"2\xe2\x81\xb6\xe2\x81\xb4", "0", "a character outside ASCII (byte 0xe2 at 2)"},
      {"100\xc2\xa0", "0", "a character outside ASCII (byte 0xc2 at 4)"},
  };
  for (const StrictCase& c : cases) vCheckStrict(c);
  mpz_t v;
  mpz_init(v);
  EXPECT_EQ(iEvalExprMPZ(v, "\xe2\x88\x92" "100"), 0);  // the plain reading stays
  EXPECT_EQ(mpz_get_si(v), 100);
  mpz_clear(v);
}

TEST(ExprStrict, SyntaxErrorsSayWhatWasFound) {
  const std::string strDeep = std::string(1001, '(') + "1" + std::string(1001, ')');
  const StrictCase cases[] = {
      {"", "0", "expected a number, `(' or a function, found the end of the text"},
      {"  ", "0", "expected a number, `(' or a function, found the end of the text"},
      {"2+", "0", "expected a number, `(' or a function, found the end of the text"},
      {"2*-3", "0", "expected a number, `(' or a function, found `-'"},
      {"(3", "0", "expected `)', found the end of the text"},
      {"sqrt(4,2)", "0", "expected `)', found `,'"},
      {"gcd(4 6)", "0", "expected `,', found `6'"},
      {"gcd(1,2 3)", "0", "expected `)', found `3'"},
      {"sqrt", "0", "expected a function call, found `sqrt'"},
      {"x + 1", "0", "expected a function call, found `x'"},
      {"3 4", "0", "unexpected `4' after the expression"},
      {"5#!", "0", "unexpected `!' after the expression"},
      {"1_000", "0", "unexpected `_000' after the expression"},
      {"1)aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "0",
       "unexpected `)aaaaaaaaaaaaaaaaaaa' after the expression"},
      {strDeep.c_str(), "0", "nesting deeper than 1000 levels"},
  };
  for (const StrictCase& c : cases) vCheckStrict(c);
}

// A failed operation counts as 1 in the value, as in iEvalExprMPZ.
TEST(ExprStrict, FailedOperationsAreErrors) {
  const StrictCase cases[] = {
      {"sqrt(-4)+1", "2", "cannot take square root of negative numbers"},
      {"10 / 0", "1", "division by zero"},
      {"2^(2^32)", "1", "result of `pow' operator too large"},
      {"invmod(2, 4) * 5", "5", "no modular inverse"},
  };
  for (const StrictCase& c : cases) vCheckStrict(c);
}

// Strictness ends with the call, after a refusal too, and a syntax error
// leaves the evaluator's message alone.
TEST(ExprStrict, PlainEvaluatorUnchangedAround) {
  mpz_t v;
  mpz_init(v);
  std::string strMessage;
  error = szUntouchedMessage();
  ASSERT_EQ(quorvel::iEvalExprStrict(v, "1 + 08", strMessage), 1);
  EXPECT_STREQ(error, szUntouchedMessage());
  const ExprCase plain[] = {
      {"08", "0", 0, 0, nullptr},
      {"7mod3+1", "1", 0, 0, nullptr},
      {"2*-3", "0", 1, 1, nullptr},
  };
  vCheckCases(plain);
  ASSERT_EQ(quorvel::iEvalExprStrict(v, "2^10", strMessage), 0);
  vCheckCases(plain);
  mpz_clear(v);
}

}  // namespace
