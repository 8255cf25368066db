// expr/parse.cpp - the expression syntax: a recursive-descent parser that
// turns text into a tree of malloc'd nodes, and the function-name table.
//
// Precedence from lowest to highest: a leading sign and "+"/"-" (expr);
// "*", "/", "%" and the word operators (term); right-associative "^" with
// the postfix "!" and "#" binding tighter (power); literals, parentheses and
// function calls (factor).  Left-associative chains are built by loops, so
// their length costs no stack; only nesting recurses, and it is bounded.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "expr/expr_internal.h"
#include "util/fatal_api.h"

namespace quorvel {

bool g_bStrictLiterals = false;
std::string g_strSyntaxError;

const expr_function fns[] = {
    {"sqrt", kOpSqrt, kArityOne},        {"root", kOpRoot, kArityTwo},
    {"popc", kOpPopCount, kArityOne},    {"hamdist", kOpHamDist, kArityTwo},
    {"gcd", kOpGcd, kArityFold},         {"lcm", kOpLcm, kArityFold},
    {"and", kOpAnd, kArityFold},         {"ior", kOpIor, kArityFold},
    {"xor", kOpXor, kArityFold},         {"plus", kOpAdd, kArityFold},
    {"pow", kOpPower, kArityTwo},        {"minus", kOpSubtract, kArityTwo},
    {"mul", kOpMultiply, kArityFold},    {"div", kOpDivide, kArityTwo},
    {"mod", kOpMod, kArityTwo},          {"rem", kOpRemainder, kArityTwo},
    // The function invmod is the inverse; the word operator "invmod" of
    // the term level is the remainder (iTermOperator).
    {"invmod", kOpInverse, kArityTwo},   {"log", kOpLog, kArityTwo},
    {"log2", kOpLog2, kArityOne},        {"F", kOpFermat, kArityOne},
    {"M", kOpMersenne, kArityOne},       {"fib", kOpFibonacci, kArityOne},
    {"Fib", kOpFibonacci, kArityOne},    {"random", kOpRandom, kArityOne},
    {"nextprime", kOpNextPrime, kArityOne}, {"", kOpNone, 0}};

namespace {

// The position every level returns after a syntax error.  Its one character
// is no operator, delimiter or end of text, so each enclosing level hands it
// on unchanged and the caller sees that the input was not consumed.
const char kSyntaxErrorMark[] = "1";

// Nesting levels open at the moment (parentheses, function calls, "^").
int s_iNesting = 0;

// The first failure is the innermost one, the one worth reporting; the
// enclosing levels only hand its mark on.
const char* szSyntaxError(const std::string& strReason) {
  if (g_strSyntaxError.empty()) g_strSyntaxError = strReason;
  iGlobalError = 1;
  return kSyntaxErrorMark;
}

// A token quoted in a message: `TOKEN', or its first kTokenShown
// characters and "..." when it is longer (a text may be a 128 KiB
// argument).
constexpr size_t kTokenShown = 40;
std::string strQuoted(const std::string& sToken) {
  if (sToken.size() <= kTokenShown) return "`" + sToken + "'";
  return "`" + sToken.substr(0, kTokenShown) + "...'";
}

// What stands at p, for a message: a word, or one character.
std::string strFound(const char* p) {
  if (*p == '\0') return "the end of the text";
  const char* pEnd = p;
  while (std::isalnum(static_cast<unsigned char>(*pEnd))) ++pEnd;
  if (pEnd == p) ++pEnd;
  return strQuoted(std::string(p, pEnd));
}

std::string strTooDeep() {
  return "nesting deeper than " + std::to_string(kExprMaxNesting) + " levels";
}

bool bFailed(const char* p) { return p == kSyntaxErrorMark; }

const char* szSkipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// One more level of nesting for as long as it lives; bOk is false when the
// level is one too many.
struct NestingLevel {
  bool bOk;
  NestingLevel() : bOk(++s_iNesting <= kExprMaxNesting) {}
  ~NestingLevel() { --s_iNesting; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

expr_node* pNewNode(int iOp) {
  expr_node* pNode = static_cast<expr_node*>(std::malloc(sizeof(expr_node)));
  if (!pNode) vFatal("\n ERROR: Cannot allocate a node of the expression parser.\n");
  pNode->op = iOp;
  return pNode;
}

expr_node* pNewOperation(int iOp, expr_node* pLhs) {
  expr_node* pNode = pNewNode(iOp);
  pNode->opnd.lhs = pLhs;
  pNode->opnd.rhs = nullptr;
  return pNode;
}

bool bStartsWith(const char* p, const char* szWord) {
  return std::strncmp(p, szWord, std::strlen(szWord)) == 0;
}

// The operator of the term level at p: its code and length, or 0.
int iTermOperator(const char* p, size_t* pLen) {
  static const struct {
    const char* sz;
    int op;
  } kOperators[] = {{"*", kOpMultiply},     {"/", kOpDivide},      {"%", kOpMod},
                    {"times", kOpMultiply}, {"thru", kOpDivide},   {"through", kOpDivide},
                    {"mul", kOpMultiply},   {"mod", kOpMod},       {"div", kOpDivide},
                    {"rem", kOpRemainder},
                    // Deliberately the remainder, not the inverse that the
                    // function invmod(a, b) computes: "a invmod b" has
                    // always meant "a rem b", and texts rely on it.
                    {"invmod", kOpRemainder}};
  for (const auto& o : kOperators) {
    if (bStartsWith(p, o.sz)) {
      *pLen = std::strlen(o.sz);
      return o.op;
    }
  }
  return 0;
}

// The operator of the expression level at p: its code and length, or 0.
int iExprOperator(const char* p, size_t* pLen) {
  if (*p == '+' || *p == '-') {
    *pLen = 1;
    return *p == '+' ? kOpAdd : kOpSubtract;
  }
  if (bStartsWith(p, "plus")) {
    *pLen = 4;
    return kOpAdd;
  }
  if (bStartsWith(p, "minus")) {
    *pLen = 5;
    return kOpSubtract;
  }
  return 0;
}

// The row of fns whose name starts the text at p and is followed (after
// blanks) by "(": one-argument rows first, so that a one-argument name wins
// over a longer-arity row it shares a prefix with.
const expr_function* pFindFunction(const char* p) {
  for (int iPass = 0; iPass < 2; ++iPass) {
    for (const expr_function* f = fns; f->op != kOpNone; ++f) {
      if ((f->arity == kArityOne) != (iPass == 0)) continue;
      size_t n = std::strlen(f->name);
      if (std::strncmp(p, f->name, n) == 0 && *szSkipBlanks(p + n) == '(') return f;
    }
  }
  return nullptr;
}

// A function call from just after its "(": the arguments and the ")".
const char* szFunctionCall(const char* p, const expr_function* f, expr_node** ppNode) {
  expr_node* pNode = pNewOperation(f->op, nullptr);
  *ppNode = pNode;
  p = expr(p, &pNode->opnd.lhs);
  if (bFailed(p)) return p;
  p = szSkipBlanks(p);
  if (f->arity == kArityOne) return *p == ')' ? p + 1 : szSyntaxError("expected `)', found " + strFound(p));
  if (*p != ',') return szSyntaxError("expected `,', found " + strFound(p));
  p = expr(szSkipBlanks(p + 1), &pNode->opnd.rhs);
  if (bFailed(p)) return p;
  p = szSkipBlanks(p);
  // f(a, b, c, ...) is f(f(f(a, b), c), ...).
  while (f->arity == kArityFold && *p == ',') {
    pNode = pNewOperation(f->op, pNode);
    *ppNode = pNode;
    p = expr(szSkipBlanks(p + 1), &pNode->opnd.rhs);
    if (bFailed(p)) return p;
    p = szSkipBlanks(p);
  }
  return *p == ')' ? p + 1 : szSyntaxError("expected `)', found " + strFound(p));
}

bool bDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The end of a decimal floating literal at p (digits, then a point with
// digits or an exponent or both: 1e3, 2.5e6, 10.0), or null when p starts
// none.
const char* pchFloatingEnd(const char* p) {
  const char* pch = p;
  while (bDigit(*pch)) ++pch;
  bool bFloating = false;
  if (*pch == '.') {
    bFloating = true;
    for (++pch; bDigit(*pch);) ++pch;
  }
  if (*pch == 'e' || *pch == 'E') {
    const char* pchExponent = pch + 1;
    if (*pchExponent == '+' || *pchExponent == '-') ++pchExponent;
    if (bDigit(*pchExponent)) {
      bFloating = true;
      for (pch = pchExponent; bDigit(*pch);) ++pch;
    }
  }
  return bFloating ? pch : nullptr;
}

// A strict decimal floating literal [p, pchEnd) whose value is an integer,
// as the tree D * 10^E of its significant digits D and E >= 0 (so that the
// power goes through the operation's limits and a budget like any other);
// one that is not an integer (1.5, 1e-3) is a syntax error.
const char* szFloatingLiteral(const char* p, const char* pchEnd, expr_node** ppNode) {
  const std::string sToken(p, pchEnd);
  std::string strDigits;
  long lFraction = 0;
  bool bPoint = false;
  const char* pch = p;
  for (; pch < pchEnd && *pch != 'e' && *pch != 'E'; ++pch) {
    if (*pch == '.') {
      bPoint = true;
      continue;
    }
    strDigits += *pch;
    if (bPoint) ++lFraction;
  }
  // The exponent less the fraction's digits plus the zeros that end D.
  mpz_t mpzExponent;
  mpz_init_set_ui(mpzExponent, 0);
  if (pch < pchEnd) {
    ++pch;
    const bool bMinus = *pch == '-';
    if (*pch == '+' || *pch == '-') ++pch;
    mpz_set_str(mpzExponent, std::string(pch, pchEnd).c_str(), 10);
    if (bMinus) mpz_neg(mpzExponent, mpzExponent);
  }
  const size_t nLast = strDigits.find_last_not_of('0');
  if (nLast == std::string::npos) {
    strDigits = "0";  // zero, whatever its exponent
    mpz_set_ui(mpzExponent, 0);
  } else {
    mpz_add_ui(mpzExponent, mpzExponent, strDigits.size() - 1 - nLast);
    mpz_sub_ui(mpzExponent, mpzExponent, static_cast<unsigned long>(lFraction));
    strDigits.resize(nLast + 1);
  }
  if (mpz_sgn(mpzExponent) < 0) {
    mpz_clear(mpzExponent);
    return szSyntaxError(strQuoted(sToken) + " is not an integer");
  }
  expr_node* pDigits = pNewNode(kOpLiteral);
  mpz_init_set_str(pDigits->val, strDigits.c_str(), 10);
  *ppNode = pDigits;
  if (mpz_sgn(mpzExponent) > 0) {
    expr_node* pTen = pNewNode(kOpLiteral);
    mpz_init_set_ui(pTen->val, 10);
    expr_node* pExponent = pNewNode(kOpLiteral);
    mpz_init_set(pExponent->val, mpzExponent);
    expr_node* pPower = pNewOperation(kOpPower, pTen);
    pPower->opnd.rhs = pExponent;
    expr_node* pProduct = pNewOperation(kOpMultiply, pDigits);
    pProduct->opnd.rhs = pPower;
    *ppNode = pProduct;
  }
  mpz_clear(mpzExponent);
  return pchEnd;
}

// A number literal: a digit and every letter or digit after it, read by GMP
// in base 0 ("0x" hexadecimal, "0b" binary, "0" octal).  A token that is no
// number in its base reads as zero, unless literals are strict; then a
// decimal floating literal (1e3, 2.5e6) is read as one, and anything else
// is a syntax error.
const char* szLiteral(const char* p, expr_node** ppNode) {
  const char* pEnd = p;
  while (std::isalnum(static_cast<unsigned char>(*pEnd))) ++pEnd;
  if (g_bStrictLiterals) {
    if (const char* pchFloating = pchFloatingEnd(p)) {
      if (!std::isalnum(static_cast<unsigned char>(*pchFloating)) && *pchFloating != '.')
        return szFloatingLiteral(p, pchFloating, ppNode);
      while (std::isalnum(static_cast<unsigned char>(*pchFloating)) || *pchFloating == '.')
        ++pchFloating;
      return szSyntaxError("malformed number " + strQuoted(std::string(p, pchFloating)));
    }
  }
  const std::string sToken(p, pEnd);
  expr_node* pNode = pNewNode(kOpLiteral);
  mpz_init(pNode->val);
  *ppNode = pNode;
  if (mpz_set_str(pNode->val, sToken.c_str(), 0) != 0) {
    mpz_set_ui(pNode->val, 0);
    if (g_bStrictLiterals) return szSyntaxError("malformed number " + strQuoted(sToken));
  }
  // GMP reads a bare base prefix as 0; a strict reader wants its digits.
  if (g_bStrictLiterals && sToken.size() == 2 && std::strchr("xXbB", sToken[1])) {
    return szSyntaxError("malformed number " + strQuoted(sToken));
  }
  return pEnd;
}

}  // namespace

const char* expr(const char* szText, expr_node** ppNode) {
  *ppNode = nullptr;
  const char* p = szSkipBlanks(szText);
  int iSign = 0;
  if (*p == '+') {
    ++p;
  } else if (*p == '-' || *p == '~') {
    iSign = *p == '-' ? kOpNegate : kOpComplement;
    ++p;
  }
  p = term(p, ppNode);
  // The sign applies to the first term as a whole: -2^2 is -(2^2).
  if (iSign) *ppNode = pNewOperation(iSign, *ppNode);
  while (!bFailed(p)) {
    p = szSkipBlanks(p);
    size_t nLen;
    int iOp = iExprOperator(p, &nLen);
    if (!iOp) return p;
    expr_node* pNode = pNewOperation(iOp, *ppNode);
    *ppNode = pNode;
    p = term(p + nLen, &pNode->opnd.rhs);
  }
  return p;
}

const char* term(const char* szText, expr_node** ppNode) {
  const char* p = power(szText, ppNode);
  while (!bFailed(p)) {
    p = szSkipBlanks(p);
    size_t nLen;
    int iOp = iTermOperator(p, &nLen);
    if (!iOp) return p;
    expr_node* pNode = pNewOperation(iOp, *ppNode);
    *ppNode = pNode;
    p = power(p + nLen, &pNode->opnd.rhs);
  }
  return p;
}

const char* power(const char* szText, expr_node** ppNode) {
  const char* p = factor(szText, ppNode);
  if (bFailed(p)) return p;
  // No blank may come between a factor and its postfix operators, and a "!"
  // after a "#" is left to the caller (which rejects it).
  for (; *p == '!'; ++p) *ppNode = pNewOperation(kOpFactorial, *ppNode);
  for (; *p == '#'; ++p) *ppNode = pNewOperation(kOpPrimorial, *ppNode);
  p = szSkipBlanks(p);
  if (*p != '^') return p;
  NestingLevel level;
  if (!level.bOk) return szSyntaxError(strTooDeep());
  expr_node* pNode = pNewOperation(kOpPower, *ppNode);
  *ppNode = pNode;
  return power(p + 1, &pNode->opnd.rhs);  // right-associative: 2^3^2 is 2^9
}

const char* factor(const char* szText, expr_node** ppNode) {
  *ppNode = nullptr;
  const char* p = szSkipBlanks(szText);
  if (std::isalpha(static_cast<unsigned char>(*p))) {
    if (const expr_function* f = pFindFunction(p)) {
      NestingLevel level;
      if (!level.bOk) return szSyntaxError(strTooDeep());
      return szFunctionCall(szSkipBlanks(p + std::strlen(f->name)) + 1, f, ppNode);
    }
    // No variables or named constants: a letter that starts no call fails.
    return szSyntaxError("expected a function call, found " + strFound(p));
  }
  if (*p == '(') {
    NestingLevel level;
    if (!level.bOk) return szSyntaxError(strTooDeep());
    p = expr(p + 1, ppNode);
    if (bFailed(p)) return p;
    p = szSkipBlanks(p);
    return *p == ')' ? p + 1 : szSyntaxError("expected `)', found " + strFound(p));
  }
  if (std::isdigit(static_cast<unsigned char>(*p))) return szLiteral(p, ppNode);
  return szSyntaxError("expected a number, `(' or a function, found " + strFound(p));
}

void free_expr(expr_node* pNode) {
  // An explicit stack: trees can be chains of any length.
  std::vector<expr_node*> vStack;
  while (pNode) {
    if (pNode->op == kOpLiteral) {
      mpz_clear(pNode->val);
    } else {
      if (pNode->opnd.lhs) vStack.push_back(pNode->opnd.lhs);
      if (pNode->opnd.rhs) vStack.push_back(pNode->opnd.rhs);
    }
    std::free(pNode);
    pNode = nullptr;
    if (!vStack.empty()) {
      pNode = vStack.back();
      vStack.pop_back();
    }
  }
}

}  // namespace quorvel
