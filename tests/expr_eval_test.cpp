// Tests of evaluation: the operations and their limits, the power rules,
// the reduced evaluation under "mod", the error action, and the faults
// mended here (zero divisors and moduli, missing inverses, logarithm bases,
// the exact floor of log, powers too large for any GMP integer).
// Values worked by hand unless a python3 command is given.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "expr/expr_internal.h"
#include "tests/expr_case_table.h"

namespace {

constexpr const char* kPow = "result of `pow' operator too large";
constexpr const char* kFac = "result of `!' operator too large";
constexpr const char* kPrim = "result of `#' operator too large";
constexpr const char* kMersenne = "too large Mersenne number index";
constexpr const char* kFib = "Fibonacci index out of range";
constexpr const char* kRandom = "random number size out of range";
constexpr const char* kLogBase = "logarithm base too large";
constexpr const char* kLogArg = "logarithm of non-positive number";
constexpr const char* kSqrt = "cannot take square root of negative numbers";
constexpr const char* kEvenRoot = "cannot take even root orders of negative numbers";
constexpr const char* kRootOrder = "cannot take non-positive root orders";
constexpr const char* kDivZero = "division by zero";
constexpr const char* kNoInverse = "no modular inverse";
constexpr const char* kBadBase = "invalid logarithm base";

TEST(ExprEval, PowerRules) {
  const ExprCase cases[] = {
      {"0^0", "1", 0, 0, nullptr},             {"0^(-3)", "0", 0, 0, nullptr},
      {"1^(-5)", "1", 0, 0, nullptr},          {"1^(10^30)", "1", 0, 0, nullptr},
      {"(-1)^(10^30)", "1", 0, 0, nullptr},    {"(-1)^(10^30+1)", "-1", 0, 0, nullptr},
      {"(-1)^(-3)", "-1", 0, 0, nullptr},      {"2^(-1)", "0", 0, 0, nullptr},
      {"(-3)^(-2)", "0", 0, 0, nullptr},       {"(-2)^3", "-8", 0, 0, nullptr},
      {"(-12)^3", "-1728", 0, 0, nullptr},     {"(-6)^2", "36", 0, 0, nullptr},
      {"3^100", "515377520732011331036461129765621272702107522001", 0, 0, nullptr},  // python3: 3**100
      {"(2^32)^2", "18446744073709551616", 0, 0, nullptr},
      {"2^(2^32)", "1", 0, 1, kPow},           {"2^(2^32)+1", "2", 0, 1, kPow},
      {"4^(2^31)", "1", 0, 1, kPow},           // shift 2^31 * 2 needs 33 bits
      {"(2^(2^16))^(2^16)", "1", 0, 1, kPow},  // shift 2^32
      // A result beyond the largest GMP integer (2^31 - 1 limbs) is refused
      // instead of letting GMP abort the process.
      {"(3^100)^(2^32-1)", "1", 0, 1, kPow},   {"(3^100*2)^(2^31)", "1", 0, 1, kPow},
  };
  vCheckCases(cases);
}

// "2^(2^31)" keeps within the shift limit (2^31 * 1 fits in 32 bits) and is
// built: 2^31 bits, 256 MiB.
TEST(ExprEval, LargePowerWithinTheShiftLimit) {
  vCheckCase({"log2(2^(2^31))", "2147483648", 0, 0, nullptr});
}

TEST(ExprEval, DivisionAndRemainders) {
  const ExprCase cases[] = {
      {"(-7)/2", "-4", 0, 0, nullptr},        {"7/(-2)", "-4", 0, 0, nullptr},
      {"(-7) rem 2", "1", 0, 0, nullptr},     {"7 rem (-2)", "-1", 0, 0, nullptr},
      {"(-7) mod 3", "2", 0, 0, nullptr},     {"7 mod (-3)", "1", 0, 0, nullptr},
      {"(-7) % (-3)", "2", 0, 0, nullptr},
      // (3^1000) rem m is the modular power, negated for m < 0: -(3^1000
      // mod 7) = -4 (python3: pow(3,1000,7)), where a floor remainder
      // would give -3.
      {"(3^1000) rem (-7)", "-4", 0, 0, nullptr}, {"3^1000 rem 7", "4", 0, 0, nullptr},
      {"3^1000 mod 7", "4", 0, 0, nullptr},
      // python3: pow(2,10**30,1000003) and (pow(2,10**30,1000003)+5) % 1000003
      {"2^(10^30) mod 1000003", "529274", 0, 0, nullptr},
      {"(2^(10^30)+5) mod 1000003", "529279", 0, 0, nullptr},
      {"(2^(10^30)) rem 1000003", "529274", 0, 0, nullptr},
      // python3: (pow(2,10**30,1000003)-pow(2,10**30+1,1000003)) % 1000003
      {"(2^(10^30) - 2^(10^30+1)) mod 1000003", "470729", 0, 0, nullptr},
      // python3: pow(10**30+7,10**20,97)
      {"(10^30+7)^(10^20) mod 97", "61", 0, 0, nullptr},
      {"(10^30)^(10^30) mod 1", "0", 0, 0, nullptr},
      {"(7 mod 4) mod 3", "0", 0, 0, nullptr},
      {"2^(-1) mod 7", "4", 0, 0, nullptr},   // the inverse of 2, squared away by powm
      {"2^(-1) rem 7", "4", 0, 0, nullptr},   {"2^(-1) rem (-7)", "-4", 0, 0, nullptr},
      {"invmod(3,7)", "5", 0, 0, nullptr},    {"invmod(-3,7)", "2", 0, 0, nullptr},
      {"invmod(3,-7)", "5", 0, 0, nullptr},   {"invmod(5,1)", "0", 0, 0, nullptr},
      {"5^(-1) mod 1", "0", 0, 0, nullptr},
  };
  vCheckCases(cases);
}

// Zero divisors and moduli and missing inverses take the error action.
TEST(ExprEval, ZeroDivisorsAndMissingInverses) {
  const ExprCase cases[] = {
      {"1/0", "1", 0, 1, kDivZero},           {"7 div (3-3)", "1", 0, 1, kDivZero},
      {"5 mod 0", "1", 0, 1, kDivZero},       {"5 % 0", "1", 0, 1, kDivZero},
      {"mod(5,0)", "1", 0, 1, kDivZero},      {"5 rem 0", "1", 0, 1, kDivZero},
      {"(2^5) rem 0", "1", 0, 1, kDivZero},   {"2^5 mod 0", "1", 0, 1, kDivZero},
      {"invmod(3,0)", "1", 0, 1, kDivZero},   {"(1/0)*5+1", "6", 0, 1, kDivZero},
      {"invmod(2,4)", "1", 0, 1, kNoInverse}, {"invmod(0,5)", "1", 0, 1, kNoInverse},
      {"2^(-1) rem 4", "1", 0, 1, kNoInverse}, {"2^(-1) mod 4", "1", 0, 1, kNoInverse},
      {"(4+2)^(-1) mod 4", "1", 0, 1, kNoInverse},
      {"0^(-3) rem 5", "1", 0, 1, kNoInverse},  // the power rules do not apply here
      {"(2^(-1) mod 4) + 10", "11", 0, 1, kNoInverse},
  };
  vCheckCases(cases);
}

TEST(ExprEval, BitsAndWordValues) {
  const ExprCase cases[] = {
      {"popc(0)", "0", 0, 0, nullptr},        {"popc(-1)", "-1", 0, 0, nullptr},
      {"popc(-5)", "-1", 0, 0, nullptr},      {"popc(255)", "8", 0, 0, nullptr},
      {"popc(2^100-1)", "100", 0, 0, nullptr},
      {"hamdist(1,-1)", "-1", 0, 0, nullptr}, {"hamdist(-1,-2)", "1", 0, 0, nullptr},
      {"hamdist(0,2^40-1)", "40", 0, 0, nullptr},
      {"~5", "-6", 0, 0, nullptr},            {"and(-2,7)", "6", 0, 0, nullptr},
      {"ior(-8,3)", "-5", 0, 0, nullptr},     {"xor(-1,5)", "-6", 0, 0, nullptr},
      // The word value is the low 32 bits of the magnitude.
      {"M(0)", "0", 0, 0, nullptr},           {"M(7)", "127", 0, 0, nullptr},
      {"M(-7)", "127", 0, 0, nullptr},        {"M(-(2^32)-3)", "7", 0, 0, nullptr},
      {"M(2^32)", "1", 0, 1, kMersenne},
      {"F(0)", "3", 0, 0, nullptr},           {"F(5)", "4294967297", 0, 0, nullptr},
      {"F(-3)", "257", 0, 0, nullptr},        {"F(-(2^32))", "3", 0, 0, nullptr},
      {"F(32)", "1", 0, 1, kMersenne},        {"F(2^32)", "1", 0, 1, kMersenne},
      {"(-5)!", "120", 0, 0, nullptr},        {"0!", "1", 0, 0, nullptr},
      {"(2^32)!", "1", 0, 1, kFac},           {"(-(2^32))!", "1", 0, 1, kFac},
      {"10#", "210", 0, 0, nullptr},          {"1#", "1", 0, 0, nullptr},
      {"0#", "1", 0, 0, nullptr},             {"2#", "2", 0, 0, nullptr},
      {"3#", "6", 0, 0, nullptr},             {"(-10)#", "210", 0, 0, nullptr},
      {"30#/7 - 1234", "924240656", 0, 0, nullptr},  // python3: 6469693230//7-1234
      {"(2^32)#", "1", 0, 1, kPrim},
  };
  vCheckCases(cases);
}

TEST(ExprEval, RootsLogarithmsAndSequences) {
  const ExprCase cases[] = {
      {"sqrt(0)", "0", 0, 0, nullptr},        {"sqrt(99)", "9", 0, 0, nullptr},
      {"sqrt(-1)", "1", 0, 1, kSqrt},         {"sqrt(-4)+1", "2", 0, 1, kSqrt},
      {"root(-8,3)", "-2", 0, 0, nullptr},    {"root(-9,3)", "-2", 0, 0, nullptr},
      {"root(-8,2)", "1", 0, 1, kEvenRoot},   {"root(8,0)", "1", 0, 1, kRootOrder},
      {"root(8,-3)", "1", 0, 1, kRootOrder},
      {"root(2^64,2^40)", "1", 0, 0, nullptr},   // order 2^40 reads as 2^32 - 1
      {"root(-8,2^40+1)", "-1", 0, 0, nullptr},
      {"log(1024,2)", "10", 0, 0, nullptr},   {"log(1023,2)", "9", 0, 0, nullptr},
      {"log(999,10)", "2", 0, 0, nullptr},    {"log(1000,10)", "3", 0, 0, nullptr},
      {"log(8,-2)", "3", 0, 0, nullptr},      {"log(255^9,255)", "9", 0, 0, nullptr},
      {"log2(1)", "0", 0, 0, nullptr},        {"log2(2^100)", "100", 0, 0, nullptr},
      {"log(0,10)", "1", 0, 1, kLogArg},      {"log(-5,10)", "1", 0, 1, kLogArg},
      {"log2(0)", "1", 0, 1, kLogArg},        {"log(8,256)", "1", 0, 1, kLogBase},
      {"log(8,2^32+1)", "1", 0, 1, kLogBase},
      {"log(8,1)", "1", 0, 1, kBadBase},      {"log(8,0)", "1", 0, 1, kBadBase},
      {"log(8,-1)", "1", 0, 1, kBadBase},     {"log(8,-256)", "1", 0, 1, kBadBase},
      {"log(8,-(2^32)-2)", "1", 0, 1, kBadBase},  // its word value 2 is not its magnitude
      {"fib(1)", "1", 0, 0, nullptr},         {"fib(100)", "354224848179261915075", 0, 0, nullptr},
      {"fib(0)", "1", 0, 1, kFib},            {"fib(-1)", "1", 0, 1, kFib},
      {"fib(1000000001)", "1", 0, 1, kFib},
      {"random(0)", "1", 0, 1, kRandom},      {"random(-8)", "1", 0, 1, kRandom},
      {"random(1000000001)", "1", 0, 1, kRandom},
      {"random(1)<2", "0", 1, 1, nullptr},   // no comparison operators
      {"nextprime(-5)", "2", 0, 0, nullptr},
      {"nextprime(2^64)", "18446744073709551629", 0, 0, nullptr},  // gp: nextprime(2^64+1)
  };
  vCheckCases(cases);
}

// log(a, b) is the exact floor of the logarithm for every base 2..255, also
// where GMP's size in base b is one too large: a = b^k - 1 and a = b^k.
TEST(ExprEval, LogarithmIsTheExactFloor) {
  mpz_t v;
  mpz_init(v);
  for (int b = 2; b <= 255; ++b) {
    for (int k = 1; k <= 40; ++k) {
      for (int iMinusOne = 0; iMinusOne <= 1; ++iMinusOne) {
        const std::string sText = "log(" + std::to_string(b) + "^" + std::to_string(k) +
                                  (iMinusOne ? "-1," : ",") + std::to_string(b) + ")";
        ASSERT_EQ(iEvalExprMPZ(v, sText.c_str()), 0) << sText;
        EXPECT_EQ(mpz_get_si(v), k - iMinusOne) << sText;
        EXPECT_EQ(iGlobalError, 0) << sText;
      }
    }
  }
  mpz_clear(v);
}

// The error action: each failed operation counts as 1, evaluation goes on,
// error keeps the last failure's message.  Operands are evaluated left to
// right, except that "mod" evaluates its modulus first and the modular power
// takes base, exponent and modulus in that order.
TEST(ExprEval, ErrorActionKeepsTheLastMessage) {
  const ExprCase cases[] = {
      {"sqrt(-1) + log2(0)", "2", 0, 1, kLogArg},
      {"log2(0) + sqrt(-1)", "2", 0, 1, kSqrt},
      {"sqrt(-1) mod log2(0)", "0", 0, 1, kSqrt},  // modulus 1 first, then sqrt
      {"(sqrt(-1))^(log2(0)) rem fib(0)", "0", 0, 1, kFib},
      {"gcd(fib(0), 2^(2^32), 0!)", "1", 0, 1, kPow},
      {"F(40)! + 1", "2", 0, 1, kMersenne},
  };
  vCheckCases(cases);
}

TEST(ExprEval, FlagClearedEachCallMessageNever) {
  mpz_t v;
  mpz_init(v);
  EXPECT_EQ(iEvalExprMPZ(v, "sqrt(-4)"), 0);
  EXPECT_EQ(mpz_get_si(v), 1);
  EXPECT_EQ(iGlobalError, 1);
  EXPECT_STREQ(error, kSqrt);
  EXPECT_EQ(iEvalExprMPZ(v, "2+3"), 0);
  EXPECT_EQ(mpz_get_si(v), 5);
  EXPECT_EQ(iGlobalError, 0);
  EXPECT_STREQ(error, kSqrt);
  EXPECT_EQ(iEvalExprMPZ(v, "2+"), 1);  // a syntax error leaves the message too
  EXPECT_EQ(iGlobalError, 1);
  EXPECT_STREQ(error, kSqrt);
  mpz_clear(v);
}

quorvel::expr_node* pParse(const char* szText) {
  quorvel::expr_node* pTree = nullptr;
  const char* pEnd = quorvel::expr(szText, &pTree);
  EXPECT_EQ(*pEnd, '\0') << szText;
  return pTree;
}

// The reduced evaluation called directly: values in 0 .. |m| - 1, powers
// never built, a zero modulus refused.
TEST(ExprEval, ReducedEvaluationEntryPoint) {
  mpz_t r, m;
  mpz_inits(r, m, nullptr);
  quorvel::expr_node* pTree = pParse("2^(10^30)+5 - 3*7^(10^25)");
  // python3: (pow(2,10**30,1000003)+5-3*pow(7,10**25,1000003)) % 1000003
  const char* szExpected = "308106";
  for (long lMod : {1000003L, -1000003L}) {
    iGlobalError = 0;
    mpz_set_si(m, lMod);
    quorvel::mpz_eval_mod_expr(r, pTree, m);
    EXPECT_EQ(sDecimal(r), szExpected) << lMod;
    EXPECT_EQ(iGlobalError, 0);
  }
  mpz_set_ui(r, 1000003);
  quorvel::mpz_eval_mod_expr(r, pTree, r);  // result and modulus the same integer
  EXPECT_EQ(sDecimal(r), szExpected);
  mpz_set_ui(m, 0);
  error = szUntouchedMessage();
  quorvel::mpz_eval_mod_expr(r, pTree, m);
  EXPECT_EQ(mpz_get_si(r), 1);
  EXPECT_EQ(iGlobalError, 1);
  EXPECT_STREQ(error, kDivZero);
  quorvel::free_expr(pTree);

  pTree = pParse("(-7)*3 - 2");
  iGlobalError = 0;
  quorvel::mpz_eval_expr(r, pTree);
  EXPECT_EQ(mpz_get_si(r), -23);
  mpz_set_ui(m, 5);
  quorvel::mpz_eval_mod_expr(r, pTree, m);
  EXPECT_EQ(mpz_get_si(r), 2);
  EXPECT_EQ(iGlobalError, 0);
  quorvel::free_expr(pTree);
  mpz_clears(r, m, nullptr);
}

// A node of an unknown code is a corrupt tree: the process is aborted.
TEST(ExprEvalDeathTest, UnknownOperationAborts) {
  quorvel::expr_node* pTree = pParse("1+2");
  pTree->op = 15;
  mpz_t r;
  mpz_init(r);
  EXPECT_EXIT(quorvel::mpz_eval_expr(r, pTree), ::testing::KilledBySignal(SIGABRT), "");
  mpz_clear(r);
  pTree->op = 4;
  quorvel::free_expr(pTree);
}

}  // namespace
