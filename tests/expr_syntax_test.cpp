// Tests of the expression syntax through the entry point: precedence, signs,
// blanks, literals, the function table, word operators, the front end's
// cleaning and "**" rewrite, the nesting bound and long flat chains.
// Values are worked by hand from the grammar unless noted.
#include <gtest/gtest.h>

#include <string>

#include "tests/expr_case_table.h"

namespace {

TEST(ExprSyntax, PrecedenceAndAssociativity) {
  const ExprCase cases[] = {
      {"2^3^2", "512", 0, 0, nullptr},  // right-associative
      {"2^3!", "64", 0, 0, nullptr},    // postfix binds tighter than ^
      {"3!^2", "36", 0, 0, nullptr},
      {"3!!", "720", 0, 0, nullptr},
      {"5!^2", "14400", 0, 0, nullptr},
      // (5!)# = 120#, the primes up to 120 multiplied (python3 loop).
      {"5!#", "31610054640417607788145206291543662493274686990", 0, 0, nullptr},
      {"3#!", "0", 1, 1, nullptr},      // "!" after "#" is left over
      {"5#!", "0", 1, 1, nullptr},
      {"-2^2", "-4", 0, 0, nullptr},    // the sign takes the whole first term
      {"-2*3+1", "-5", 0, 0, nullptr},
      {"-7 mod 3", "-1", 0, 0, nullptr},
      {"~0", "-1", 0, 0, nullptr},
      {"~5*2", "-11", 0, 0, nullptr},   // ~(5*2)
      {"10-3-2", "5", 0, 0, nullptr},   // left-associative
      {"100/10/5", "2", 0, 0, nullptr},
      {"2+3*4", "14", 0, 0, nullptr},
      {"2*3^2", "18", 0, 0, nullptr},
      {"(2+3)*4", "20", 0, 0, nullptr},
      {"2^(3*2)", "64", 0, 0, nullptr},
      {"7-2 mod 3", "5", 0, 0, nullptr},  // 7 - (2 mod 3)
  };
  vCheckCases(cases);
}

TEST(ExprSyntax, SignsOnlyAtTheStartOfAnExpression) {
  const ExprCase cases[] = {
      {"+3", "3", 0, 0, nullptr},          {"- 3", "-3", 0, 0, nullptr},
      {"2*(-3)", "-6", 0, 0, nullptr},     {"2^(-1)", "0", 0, 0, nullptr},
      {"-(-(3))", "3", 0, 0, nullptr},     {"gcd(-4,-6)", "2", 0, 0, nullptr},
      {"2*-3", "0", 1, 1, nullptr},        {"2--3", "0", 1, 1, nullptr},
      {"+-3", "0", 1, 1, nullptr},         {"--3", "0", 1, 1, nullptr},
      {"~-3", "0", 1, 1, nullptr},         {"~~3", "0", 1, 1, nullptr},
      {"2^-1", "0", 1, 1, nullptr},        {"+ -3", "0", 1, 1, nullptr},
  };
  vCheckCases(cases);
}

TEST(ExprSyntax, Literals) {
  const ExprCase cases[] = {
      {"0x1F", "31", 0, 0, nullptr},  {"0X1f", "31", 0, 0, nullptr},
      {"0b101", "5", 0, 0, nullptr},  {"0B101", "5", 0, 0, nullptr},
      {"017", "15", 0, 0, nullptr},   {"0", "0", 0, 0, nullptr},
      // Malformed tokens read as zero without an error.
      {"08", "0", 0, 0, nullptr},     {"12abc", "0", 0, 0, nullptr},
      {"2times3", "0", 0, 0, nullptr}, {"7mod3", "0", 0, 0, nullptr},
      {"0b102", "0", 0, 0, nullptr},  {"0xg", "0", 0, 0, nullptr},
      {"0x", "0", 0, 0, nullptr},     {"7mod3+1", "1", 0, 0, nullptr},
      {"1_000", "0", 1, 1, nullptr},  // "_" ends the token and is left over
      {"123456789012345678901234567890", "123456789012345678901234567890", 0, 0, nullptr},
  };
  vCheckCases(cases);
}

TEST(ExprSyntax, FunctionTable) {
  const ExprCase cases[] = {
      {"gcd(12,18,30)", "6", 0, 0, nullptr},  // gcd(gcd(12,18),30)
      {"lcm(4,6,10)", "60", 0, 0, nullptr},   {"plus(1,2,3,4)", "10", 0, 0, nullptr},
      {"mul(2,3,4)", "24", 0, 0, nullptr},    {"minus(5,2)", "3", 0, 0, nullptr},
      {"and(-1,255,15)", "15", 0, 0, nullptr}, {"ior(12,10)", "14", 0, 0, nullptr},
      {"xor(12,10,1)", "7", 0, 0, nullptr},   {"div(-7,2)", "-4", 0, 0, nullptr},
      {"mod(-7,3)", "2", 0, 0, nullptr},      {"rem(-7,3)", "2", 0, 0, nullptr},
      {"rem(2^10,1000)", "24", 0, 0, nullptr}, {"pow(2,10)", "1024", 0, 0, nullptr},
      {"invmod(3,7)", "5", 0, 0, nullptr},    {"root(1000,3)", "10", 0, 0, nullptr},
      {"log2(8)", "3", 0, 0, nullptr},        {"log(8,2)", "3", 0, 0, nullptr},
      {"Fib(10)", "55", 0, 0, nullptr},       {"fib(10)", "55", 0, 0, nullptr},
      {"F(2)", "17", 0, 0, nullptr},          {"M(5)", "31", 0, 0, nullptr},
      {"nextprime(13)", "17", 0, 0, nullptr}, {"popc(7)", "3", 0, 0, nullptr},
      {"hamdist(7,0)", "3", 0, 0, nullptr},   {"sqrt(17)", "4", 0, 0, nullptr},
      {"sqrt (16)", "4", 0, 0, nullptr},      {"gcd ( 12 , 18 )", "6", 0, 0, nullptr},
      // Wrong numbers of arguments.
      {"gcd(12)", "0", 1, 1, nullptr},        {"sqrt(4,2)", "0", 1, 1, nullptr},
      {"pow(2,3,4)", "0", 1, 1, nullptr},     {"minus(5,2,1)", "0", 1, 1, nullptr},
      {"sqrt()", "0", 1, 1, nullptr},         {"gcd(1,)", "0", 1, 1, nullptr},
      // Names are case-sensitive; no variables or constants.
      {"SQRT(4)", "0", 1, 1, nullptr},        {"f(5)", "0", 1, 1, nullptr},
      {"m(7)", "0", 1, 1, nullptr},           {"x", "0", 1, 1, nullptr},
      {"sqrtx(4)", "0", 1, 1, nullptr},       {"sqrt", "0", 1, 1, nullptr},
      {"sqrt(4", "0", 1, 1, nullptr},         {"gcd(4 6)", "0", 1, 1, nullptr},
  };
  vCheckCases(cases);
}

TEST(ExprSyntax, WordOperators) {
  const ExprCase cases[] = {
      {"6 thru 3", "2", 0, 0, nullptr},     {"6 through 3", "2", 0, 0, nullptr},
      {"6 div 3", "2", 0, 0, nullptr},      {"6 times 3", "18", 0, 0, nullptr},
      {"6 mul 3", "18", 0, 0, nullptr},     {"7 mod 3", "1", 0, 0, nullptr},
      {"7 rem 3", "1", 0, 0, nullptr},      {"7 plus 3", "10", 0, 0, nullptr},
      {"7 minus 3", "4", 0, 0, nullptr},    {"7 mod(3)", "1", 0, 0, nullptr},
      {"7 mod3", "1", 0, 0, nullptr},       {"2 plus3", "5", 0, 0, nullptr},
      {"(7)mod 3", "1", 0, 0, nullptr},     {"7 % 3", "1", 0, 0, nullptr},
      // The word "invmod" is the remainder, not the inverse (which would be 5).
      {"3 invmod 7", "3", 0, 0, nullptr},   {"2^10 invmod 1000", "24", 0, 0, nullptr},
      {"7 modx", "0", 1, 1, nullptr},       {"6 thr 3", "0", 1, 1, nullptr},
      {"6 tim 3", "0", 1, 1, nullptr},      {"2 plu 3", "0", 1, 1, nullptr},
  };
  vCheckCases(cases);
}

TEST(ExprSyntax, BlanksAndCleaning) {
  const ExprCase cases[] = {
      {"  2^10\n", "1024", 0, 0, nullptr},  {"\t\r 2^10 \r\n", "1024", 0, 0, nullptr},
      {" ( 2 + 3 ) * 4 ", "20", 0, 0, nullptr}, {"2 ^ 3", "8", 0, 0, nullptr},
      {"5! ^ 2", "14400", 0, 0, nullptr},
      {"5 !", "0", 1, 1, nullptr},          {"5 #", "0", 1, 1, nullptr},
      {"2\t+ 3", "0", 1, 1, nullptr},       {"3 4", "0", 1, 1, nullptr},
      {"", "0", 1, 1, nullptr},             {"   ", "0", 1, 1, nullptr},
      {"\t\n", "0", 1, 1, nullptr},         {"3)", "0", 1, 1, nullptr},
      {"(3", "0", 1, 1, nullptr},           {"()", "0", 1, 1, nullptr},
      {"2+", "0", 1, 1, nullptr},           {"2 mod", "0", 1, 1, nullptr},
  };
  vCheckCases(cases);
}

TEST(ExprSyntax, DoubleStarIsPower) {
  const ExprCase cases[] = {
      {"2**3**2", "512", 0, 0, nullptr},  {"2 ** 3", "8", 0, 0, nullptr},
      {"2** 3", "8", 0, 0, nullptr},      {"2*3**2", "18", 0, 0, nullptr},
      {"2***3", "0", 1, 1, nullptr},      // "2 ^*3"
      {"2****3", "0", 1, 1, nullptr},     // "2 ^ ^3"
  };
  vCheckCases(cases);
}

std::string sRepeat(const std::string& s, int n) {
  std::string sOut;
  for (int i = 0; i < n; ++i) sOut += s;
  return sOut;
}

// 1000 levels of nesting are accepted; one more is a syntax error, for
// every construct that nests the parser.
TEST(ExprSyntax, NestingBound) {
  struct Nest {
    const char* szOpen;
    const char* szInner;
    const char* szClose;
    const char* szValue;  // at the bound
  } nests[] = {
      {"(", "7", ")", "7"},
      {"-(", "7", ")", "7"},       // an even number of negations
      {"sqrt(", "1", ")", "1"},
      {"gcd(6,", "4", ")", "2"},
      {"1^", "1", "", "1"},        // the right sides of "^"
  };
  for (const Nest& n : nests) {
    for (int iDepth : {1000, 1001}) {
      const std::string sText =
          sRepeat(n.szOpen, iDepth) + n.szInner + sRepeat(n.szClose, iDepth);
      SCOPED_TRACE(std::string(n.szOpen) + " nested " + std::to_string(iDepth) + " times");
      mpz_t v;
      mpz_init(v);
      const bool bAccept = iDepth <= 1000;
      EXPECT_EQ(iEvalExprMPZ(v, sText.c_str()), bAccept ? 0 : 1);
      EXPECT_EQ(sDecimal(v), bAccept ? n.szValue : "0");
      mpz_clear(v);
    }
  }
}

// Far deeper text, as a record line of a million characters could hold, is
// refused without exhausting the stack.
TEST(ExprSyntax, VeryDeepNestingIsASyntaxError) {
  for (const char* szOpen : {"(", "-(", "~(", "2^", "nextprime(", "plus(1,"}) {
    SCOPED_TRACE(szOpen);
    const std::string sText = sRepeat(szOpen, 300000) + "1";
    mpz_t v;
    mpz_init(v);
    EXPECT_EQ(iEvalExprMPZ(v, sText.c_str()), 1);
    EXPECT_EQ(iGlobalError, 1);
    mpz_clear(v);
  }
}

// Chains at one level are built and evaluated by loops and cost no stack:
// a sum of 500,000 terms, and chains of 200,000 links of every other kind
// (a recursion down any of them would need far more than an 8 MiB stack).
TEST(ExprSyntax, LongFlatChains) {
  const int n = 200000;
  struct Chain {
    std::string sText;
    const char* szValue;
  } chains[] = {
      {"1" + sRepeat("+1", 500000 - 1), "500000"},
      {"-1" + sRepeat(" minus 1", n - 1), "-200000"},
      {"3" + sRepeat("*1", n - 1), "3"},
      {"(1" + sRepeat("+1", n - 1) + ") mod 7", "3"},  // reduced all the way down
      {"1000" + sRepeat(" mod 999", n - 1), "1"},
      {"gcd(12" + sRepeat(",18", n - 1) + ")", "6"},
      {"0" + sRepeat("!", n), "1"},
      {"2" + sRepeat("#", n), "2"},
      {"~(" + sRepeat("1+", n - 1) + "1)", "-200001"},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.sText.substr(0, 20));
    mpz_t v;
    mpz_init(v);
    EXPECT_EQ(iEvalExprMPZ(v, c.sText.c_str()), 0);
    EXPECT_EQ(sDecimal(v), c.szValue);
    EXPECT_EQ(iGlobalError, 0);
    mpz_clear(v);
  }
}

}  // namespace
