// expr/parse.cpp - the expression syntax: a recursive-descent parser that
// turns text into a tree of malloc'd nodes, the function-name table, and the
// process-wide error flag and message.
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
#include "util/fatal.h"

int iGlobalError = 0;
const char* error = nullptr;

namespace quorvel {
bool g_bStrictLiterals = false;
std::string g_strSyntaxError;
}  // namespace quorvel

const expr_function fns[] = {
    {"sqrt", 21, 1},   {"root", 22, 2},   {"popc", 17, 1},    {"hamdist", 18, 2},
    {"gcd", 19, 0},    {"lcm", 20, 0},    {"and", 12, 0},     {"ior", 13, 0},
    {"xor", 14, 0},    {"plus", 4, 0},    {"pow", 11, 2},     {"minus", 5, 2},
    {"mul", 6, 0},     {"div", 7, 2},     {"mod", 8, 2},      {"rem", 9, 2},
    {"invmod", 10, 2}, {"log", 24, 2},    {"log2", 25, 1},    {"F", 26, 1},
    {"M", 27, 1},      {"fib", 28, 1},    {"Fib", 28, 1},     {"random", 29, 1},
    {"nextprime", 30, 1}, {"", 0, 0}};

namespace {

// The position every level returns after a syntax error.  Its one character
// is no operator, delimiter or end of text, so each enclosing level hands it
// on unchanged and the caller sees that the input was not consumed.
const char szSyntaxErrorMark[] = "1";

// Nesting levels open at the moment (parentheses, function calls, "^").
int iNesting = 0;

// The first failure is the innermost one, the one worth reporting; the
// enclosing levels only hand its mark on.
const char* szSyntaxError(const std::string& strReason) {
  if (quorvel::g_strSyntaxError.empty()) quorvel::g_strSyntaxError = strReason;
  iGlobalError = 1;
  return szSyntaxErrorMark;
}

// What stands at p, for a message: a word, or one character.
std::string strFound(const char* p) {
  if (*p == '\0') return "the end of the text";
  const char* pEnd = p;
  while (std::isalnum(static_cast<unsigned char>(*pEnd))) ++pEnd;
  if (pEnd == p) ++pEnd;
  return "`" + std::string(p, pEnd) + "'";
}

std::string strTooDeep() {
  return "nesting deeper than " + std::to_string(kExprMaxNesting) + " levels";
}

bool bFailed(const char* p) { return p == szSyntaxErrorMark; }

const char* szSkipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// One more level of nesting for as long as it lives; bOk is false when the
// level is one too many.
struct NestingLevel {
  bool bOk;
  NestingLevel() : bOk(++iNesting <= kExprMaxNesting) {}
  ~NestingLevel() { --iNesting; }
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
  } kOperators[] = {{"*", 6},     {"/", 7},    {"%", 8},       {"times", 6},
                    {"thru", 7},  {"through", 7}, {"mul", 6},  {"mod", 8},
                    {"div", 7},   {"rem", 9},  {"invmod", 9}};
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
    return *p == '+' ? 4 : 5;
  }
  if (bStartsWith(p, "plus")) {
    *pLen = 4;
    return 4;
  }
  if (bStartsWith(p, "minus")) {
    *pLen = 5;
    return 5;
  }
  return 0;
}

// The row of fns whose name starts the text at p and is followed (after
// blanks) by "(": one-argument rows first, so that a one-argument name wins
// over a longer-arity row it shares a prefix with.
const expr_function* pFindFunction(const char* p) {
  for (int iPass = 0; iPass < 2; ++iPass) {
    for (const expr_function* f = fns; f->op != 0; ++f) {
      if ((f->arity == 1) != (iPass == 0)) continue;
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
  if (f->arity == 1) return *p == ')' ? p + 1 : szSyntaxError("expected `)', found " + strFound(p));
  if (*p != ',') return szSyntaxError("expected `,', found " + strFound(p));
  p = expr(szSkipBlanks(p + 1), &pNode->opnd.rhs);
  if (bFailed(p)) return p;
  p = szSkipBlanks(p);
  // Arity 0: f(a, b, c, ...) is f(f(f(a, b), c), ...).
  while (f->arity == 0 && *p == ',') {
    pNode = pNewOperation(f->op, pNode);
    *ppNode = pNode;
    p = expr(szSkipBlanks(p + 1), &pNode->opnd.rhs);
    if (bFailed(p)) return p;
    p = szSkipBlanks(p);
  }
  return *p == ')' ? p + 1 : szSyntaxError("expected `)', found " + strFound(p));
}

// A number literal: a digit and every letter or digit after it, read by GMP
// in base 0 ("0x" hexadecimal, "0b" binary, "0" octal).  A token that is no
// number in its base reads as zero, unless literals are strict.
const char* szLiteral(const char* p, expr_node** ppNode) {
  const char* pEnd = p;
  while (std::isalnum(static_cast<unsigned char>(*pEnd))) ++pEnd;
  const std::string sToken(p, pEnd);
  expr_node* pNode = pNewNode(1);
  mpz_init(pNode->val);
  *ppNode = pNode;
  if (mpz_set_str(pNode->val, sToken.c_str(), 0) != 0) {
    mpz_set_ui(pNode->val, 0);
    if (quorvel::g_bStrictLiterals) return szSyntaxError("malformed number `" + sToken + "'");
  }
  // GMP reads a bare base prefix as 0; a strict reader wants its digits.
  if (quorvel::g_bStrictLiterals && sToken.size() == 2 && std::strchr("xXbB", sToken[1])) {
    return szSyntaxError("malformed number `" + sToken + "'");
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
    iSign = *p == '-' ? 2 : 3;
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
  for (; *p == '!'; ++p) *ppNode = pNewOperation(23, *ppNode);
  for (; *p == '#'; ++p) *ppNode = pNewOperation(31, *ppNode);
  p = szSkipBlanks(p);
  if (*p != '^') return p;
  NestingLevel level;
  if (!level.bOk) return szSyntaxError(strTooDeep());
  expr_node* pNode = pNewOperation(11, *ppNode);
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
    if (pNode->op == 1) {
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
