// Differential test of the expression evaluator: random expressions from
// the grammar (sums, products, small powers, "mod", "rem", "/", gcd, lcm,
// factorials, primorials, modular powers with huge or negative exponents)
// whose values Python's integers computed, in tests/data/expr_cases.txt,
// made by:  /usr/bin/python3 tests/data/gen_expr_cases.py 20090608 400
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "expr.h"
#include "expr/eval_api.h"

namespace {

// The data file writes line ends inside a text as \n and \r.
std::string sUnescape(const std::string& s) {
  std::string sOut;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'r')) {
      sOut += s[++i] == 'n' ? '\n' : '\r';
    } else {
      sOut += s[i];
    }
  }
  return sOut;
}

struct DifferentialCase {
  int iLine;
  std::string sText, sExpected;
  int iExpectedError;
};

std::vector<DifferentialCase> vecReadCases() {
  std::vector<DifferentialCase> vecCases;
  std::ifstream in(QUORVEL_TEST_DATA "/expr_cases.txt");
  EXPECT_TRUE(in) << "missing " QUORVEL_TEST_DATA "/expr_cases.txt";
  std::string sLine;
  int iLine = 0;
  while (std::getline(in, sLine)) {
    ++iLine;
    if (sLine.empty() || sLine[0] == '#') continue;
    size_t nTab1 = sLine.find('\t'), nTab2 = sLine.rfind('\t');
    EXPECT_NE(nTab1, nTab2) << "line " << iLine;
    if (nTab1 == nTab2) break;
    vecCases.push_back({iLine, sUnescape(sLine.substr(0, nTab1)),
                        sLine.substr(nTab1 + 1, nTab2 - nTab1 - 1),
                        std::stoi(sLine.substr(nTab2 + 1))});
  }
  EXPECT_GE(vecCases.size(), 300u);
  return vecCases;
}

std::string sValue(const mpz_t mpzValue) {
  char* szValue = mpz_get_str(nullptr, 10, mpzValue);
  const std::string s = szValue;
  void (*pfnFree)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(szValue, std::strlen(szValue) + 1);
  return s;
}

TEST(ExprDifferential, MatchesPythonIntegers) {
  mpz_t mpzValue;
  mpz_init(mpzValue);
  for (const DifferentialCase& c : vecReadCases()) {
    ASSERT_EQ(iEvalExprMPZ(mpzValue, c.sText.c_str()), 0) << "line " << c.iLine << ": " << c.sText;
    EXPECT_EQ(sValue(mpzValue), c.sExpected) << "line " << c.iLine << ": " << c.sText;
    EXPECT_EQ(iGlobalError, c.iExpectedError) << "line " << c.iLine << ": " << c.sText;
  }
  mpz_clear(mpzValue);
}

// The generator writes only well-formed literals, so the strict evaluation
// agrees on every case, and reports exactly the cases with a failed operation.
TEST(ExprDifferential, StrictEvaluationAgrees) {
  mpz_t mpzValue;
  mpz_init(mpzValue);
  std::string strMessage;
  for (const DifferentialCase& c : vecReadCases()) {
    const int iResult = quorvel::iEvalExprStrict(mpzValue, c.sText.c_str(), strMessage);
    EXPECT_EQ(iResult, c.iExpectedError) << "line " << c.iLine << ": " << c.sText << ": " << strMessage;
    EXPECT_EQ(sValue(mpzValue), c.sExpected) << "line " << c.iLine << ": " << c.sText;
    if (iResult) {
      EXPECT_EQ(strMessage, error) << "line " << c.iLine;
    }
  }
  mpz_clear(mpzValue);
}

}  // namespace
