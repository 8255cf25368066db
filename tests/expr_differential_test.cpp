// Differential test of the expression evaluator: random expressions from
// the grammar (sums, products, small powers, "mod", "rem", "/", gcd, lcm,
// factorials, primorials, modular powers with huge or negative exponents)
// whose values Python's integers computed, in tests/data/expr_cases.txt,
// made by:  /usr/bin/python3 tests/data/gen_expr_cases.py 20090608 400
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "expr.h"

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

TEST(ExprDifferential, MatchesPythonIntegers) {
  std::ifstream in(QUORVEL_TEST_DATA "/expr_cases.txt");
  ASSERT_TRUE(in) << "missing " QUORVEL_TEST_DATA "/expr_cases.txt";
  mpz_t mpzValue;
  mpz_init(mpzValue);
  std::string sLine;
  int iLine = 0, iCases = 0;
  while (std::getline(in, sLine)) {
    ++iLine;
    if (sLine.empty() || sLine[0] == '#') continue;
    size_t nTab1 = sLine.find('\t'), nTab2 = sLine.rfind('\t');
    ASSERT_NE(nTab1, nTab2) << "line " << iLine;
    const std::string sText = sUnescape(sLine.substr(0, nTab1));
    const std::string sExpected = sLine.substr(nTab1 + 1, nTab2 - nTab1 - 1);
    const int iExpectedError = std::stoi(sLine.substr(nTab2 + 1));
    ASSERT_EQ(iEvalExprMPZ(mpzValue, sText.c_str()), 0) << "line " << iLine << ": " << sText;
    char* szValue = mpz_get_str(nullptr, 10, mpzValue);
    EXPECT_EQ(szValue, sExpected) << "line " << iLine << ": " << sText;
    EXPECT_EQ(iGlobalError, iExpectedError) << "line " << iLine << ": " << sText;
    void (*pfnFree)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &pfnFree);
    pfnFree(szValue, std::strlen(szValue) + 1);
    ++iCases;
  }
  EXPECT_GE(iCases, 300);
  mpz_clear(mpzValue);
}

}  // namespace
